#include "path_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "line_reader.h"
#include "safe_file.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

TEST(PathLookup, FindsExactThenCaseInsensitiveSpellings) {
  testing::TempDir dir;
  dir.Write("PARTS/LS00.dat", "0 x\n");
  dir.Write("PARTS/s/3001s01.dat", "0 x\n");
  dir.Write("p/48/1-12chrd.dat", "0 x\n");
  dir.MakeDir("parts2/folder.dat");
  const std::string root = dir.path();

  struct Case {
    std::string folder;
    std::string token;
    std::optional<std::string> found;
  } cases[] = {
#ifdef _WIN32
      // The system finds folders in any letter case: they keep the spelling given.
      {root + "parts/", "ls00.dat", root + "parts/LS00.dat"},
      {root + "parts/", "s\\3001S01.DAT", root + "parts/s/3001s01.dat"},
      {root + "parts\\s\\", "3001s01.dat", root + "parts/s/3001s01.dat"},
      {root + "P/48/", "1-12CHRD.dat", root + "P/48/1-12chrd.dat"},
      {root + "parts/", "missing.dat", std::nullopt},
      {root + "parts2/", "folder.dat", std::nullopt},  // a folder is absent
      {root, "PARTS", std::nullopt},
      {root + "nowhere/", "ls00.dat", std::nullopt},
#else
      {root + "parts/", "ls00.dat", root + "PARTS/LS00.dat"},
      {root + "parts/", "s\\3001S01.DAT", root + "PARTS/s/3001s01.dat"},
      {root + "parts/s/", "3001s01.dat", root + "PARTS/s/3001s01.dat"},
      {root + "P/48/", "1-12CHRD.dat", root + "p/48/1-12chrd.dat"},
      {root + "twice/", "A.dat", root + "twice/A.dat"},  // exact spelling first
      {root + "twice/", "a.dat", root + "twice/a.dat"},
      {root + "twice/", "a.DAT", root + "twice/A.dat"},  // smallest spelling of the others
      {root + "parts/", "missing.dat", std::nullopt},
      {root + "parts2/", "folder.dat", std::nullopt},  // a folder is absent
      {root, "PARTS", std::nullopt},
      {root + "nowhere/", "ls00.dat", std::nullopt},
      {root + "parts/", "..\\parts\\LS00.dat", root + "PARTS/LS00.dat"},  // its folder was listed as PARTS/
#endif
  };
#ifndef _WIN32  // one folder cannot hold both on Windows
  dir.Write("twice/a.dat", "0 lower\n");
  dir.Write("twice/A.dat", "0 upper\n");
#endif
  PathLookup lookup;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + c.token);
    EXPECT_EQ(lookup.FindFile(c.folder, c.token), c.found);
  }
}

TEST(PathLookup, NumbersEachFileOnceWhateverNameFindsIt) {
  testing::TempDir dir;
  dir.Write("PARTS/LS00.dat", "0 ls00\n");
  dir.Write("PARTS/s/3001s01.dat", "0 side\n");
  const std::string root = dir.path();
  PathLookup lookup;
  auto number = [&](const std::string& folder, const std::string& token) {
    const auto found = lookup.Find(folder, token);
    EXPECT_TRUE(found) << folder << token;
    return found ? found->number : ~std::uint32_t{0};
  };
  EXPECT_EQ(number(root + "parts/", "ls00.dat"), number(root + "Parts/", "LS00.DAT"));
  EXPECT_EQ(number(root + "parts/", "s\\3001s01.dat"), number(root + "parts/s/", "3001S01.dat"));
  EXPECT_NE(number(root + "parts/", "ls00.dat"), number(root + "parts/s/", "3001s01.dat"));

#ifndef _WIN32  // one folder cannot hold both on Windows
  dir.Write("twice/a.dat", "0 lower\n");
  dir.Write("twice/A.dat", "0 upper\n");
  EXPECT_NE(number(root + "twice/", "a.dat"), number(root + "twice/", "A.dat"));
  // The file opens by its name in the folder found.
  for (const auto& [token, first_line] : {std::pair{"a.dat", "0 lower"}, {"A.dat", "0 upper"}, {"a.DAT", "0 upper"}}) {
    const auto found = lookup.Find(root + "twice/", token);
    ASSERT_TRUE(found) << token;
    EXPECT_EQ(found->Path(), root + "twice/" + std::string(found->name));
    LineReader reader(*found->folder, found->name, 64);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line)) << token;
    EXPECT_EQ(line, first_line) << token;
  }
#endif
}

// Past Windows' old limit of 260 characters, folders are found, files read
// and written all the same.
TEST(PathLookup, LongPaths) {
  testing::TempDir dir;
  std::string relative;
  for (char c = 'a'; c < 'i'; ++c) relative += std::string(40, c) + "/";
  dir.MakeDir(relative);
  const std::string folder = dir.path() + relative;
  ASSERT_GT(folder.size(), 330u);
  ASSERT_EQ(WriteFileAtomically(folder + "Part.dat", "0 Long\r\n"), std::nullopt);
  PathLookup lookup;
  const auto path = lookup.FindFile(folder, "PART.DAT");
  ASSERT_EQ(path, folder + "Part.dat");
  std::string line;
  {
    LineReader reader(*path);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "0 Long");
  }  // closed: Windows replaces no file that is open
  ASSERT_EQ(WriteFileAtomically(*path, "0 Longer\r\n"), std::nullopt);
  LineReader again(*path);
  ASSERT_TRUE(again.ReadLine(line));
  EXPECT_EQ(line, "0 Longer");
}

#ifndef _WIN32
TEST(PathLookup, RelativeFolderIsTheCurrentFolder) {
  testing::TempDir dir;
  dir.Write("Car.ldr", "0 x\n");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  dir.Write("elsewhere/Part.dat", "0 x\n");
  dir.Write(dir.path().substr(1) + "elsewhere/Part.dat", "0 decoy\n");  // the same path, under the current folder
  PathLookup lookup;
  const auto found = lookup.FindFile("", "car.ldr");
  // The current folder followed by an absolute path is that path.
  const auto absolute = lookup.FindFile("", dir.path() + "elsewhere/part.dat");
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(found, "Car.ldr");
  EXPECT_EQ(absolute, dir.path() + "elsewhere/Part.dat");
}

TEST(PathLookup, SymbolicLinkLoopIsAbsent) {
  testing::TempDir dir;
  ASSERT_EQ(::symlink("loop.dat", (dir.path() + "loop.dat").c_str()), 0);
  ASSERT_EQ(::symlink("b", (dir.path() + "a").c_str()), 0);
  ASSERT_EQ(::symlink("a", (dir.path() + "b").c_str()), 0);
  PathLookup lookup;
  EXPECT_EQ(lookup.FindFile(dir.path(), "loop.dat"), std::nullopt);
  EXPECT_EQ(lookup.FindFile(dir.path(), "a\\x.dat"), std::nullopt);
}

// ".." leaves a real folder again, and follows a link as the system does.
TEST(PathLookup, DotDotAfterFoldersAndLinks) {
  testing::TempDir dir;
  dir.Write("parts/3001.dat", "0 Brick\n");
  dir.MakeDir("parts/s");
  dir.Write("other/x.dat", "0 Elsewhere\n");
  dir.MakeDir("other/deep");
  ASSERT_EQ(::symlink("../../other/deep", (dir.path() + "parts/s/out").c_str()), 0);
  std::string long_way;
  for (int k = 0; k < 800; ++k) long_way += k % 2 == 0 ? "s/../" : "S\\.\\..\\";
  struct Case {
    std::string token;
    const char* file;  // nullptr: not found
  } cases[] = {
      {"s/../3001.dat", "parts/3001.dat"},
      {long_way + "3001.DAT", "parts/3001.dat"},
      {"s/out/../x.dat", "other/x.dat"},
      {"s/out/../../parts/s/../3001.dat", "parts/3001.dat"},
      {"s/out/../3001.dat", nullptr},
      {"3001.dat/../3001.dat", nullptr},
      {"s/..", nullptr},
  };
  PathLookup lookup;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token.substr(0, 40));
    const auto found = lookup.FindFile(dir.path() + "parts/", c.token);
    ASSERT_EQ(found.has_value(), c.file != nullptr) << found.value_or("");
    if (c.file) {
      EXPECT_TRUE(std::filesystem::equivalent(*found, dir.path() + c.file)) << *found;
      EXPECT_LT(found->size(), dir.path().size() + 40);
    }
  }
}
#else
// Windows paths: a drive's root, "\" between folders, any letter case.
TEST(PathLookup, WindowsPathsFromTheirDrive) {
  testing::TempDir dir;
  dir.Write("Parts/S/Part.dat", "0 x\n");
  std::string folder = dir.path();
  for (char& c : folder)
    if (c == '/') c = '\\';
  ASSERT_EQ(folder[1], ':');
  PathLookup lookup;
  const auto found = lookup.Find(folder + "PARTS\\", "s\\part.DAT");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Part.dat");
  EXPECT_EQ(lookup.Find("", folder + "parts\\S\\PART.dat")->number, found->number);
  EXPECT_EQ(lookup.Find(folder, "parts\\s\\missing.dat"), std::nullopt);
}
#endif

}  // namespace
}  // namespace kelvanor
