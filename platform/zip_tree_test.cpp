/*
 * Tests ZipTree through three paths: finding and reading entries by any letter case and either
 * slash, refusing damaged or hostile archives, and reading from several threads at once. The Lines
 * helper turns one lookup into a string, so each case's expected text tells apart an entry not
 * found, one found but not readable, and one read whole. The first test also checks numbering,
 * paths and folder lookups on the same tree.
 */
#include "zip_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "temp_dir.h"
#include "zip_writer.h"

namespace kelvanor {
namespace {

using testing::MakeZip;

// Every line of an entry, joined by "|", or "<closed>".
std::string Lines(ZipTree& tree, std::string_view folder, std::string_view name) {
  // Find takes the folder and the reference apart; a reference may still hold its own subfolder,
  // as the backslash case below shows.
  const auto file = tree.Find(folder, name);
  if (!file) return "<absent>";
  // A 64-byte buffer is far under big.dat's 200000-byte line, so that case reads a line longer
  // than the buffer.
  const auto reader = tree.Open(*file, 64);
  if (!reader->IsOpen()) return "<closed>";
  std::string text, line;
  while (reader->ReadLine(line)) text += line + "|";
  return text;
}

TEST(ZipTree, FindsEntriesInAnyLetterCaseAndReadsThem) {
  testing::TempDir dir;
  const std::string big(200000, 'x');
  // "ldraw/models/" is a directory entry: HasFolder finds it below, while Find never returns it as
  // a file.
  dir.Write("lib.zip", MakeZip({{"ldraw/parts/3001.dat", "0 Brick\r\n0 BFC CERTIFY CCW\r\n"},
                                {"ldraw/parts/s/3001s01.dat", "0 ~Side\n", false},
                                {"ldraw/P/Stud.DAT", "0 Stud"},
                                {"ldraw/parts/big.dat", "0 Big\n" + big + "\n"},
                                {"ldraw/models/", ""},
                                {"ldraw/parts/empty.dat", ""}}));
  std::string error;
  // Numbering from 100 gives the six entries 100 to 105, the directory entry among them, hence
  // end_number 106.
  const auto tree = ZipTree::Open(dir.path() + "lib.zip", 100, error);
  ASSERT_NE(tree, nullptr) << error;
  // The cases cover upper-case folders and names, a backslash reaching the s/ subfolder, an empty
  // entry read as no lines rather than closed, and folder names that are not files.
  struct Case {
    std::string folder, name, lines;
  } cases[] = {
      {"ldraw/parts/", "3001.dat", "0 Brick|0 BFC CERTIFY CCW|"},
      {"LDRAW/Parts/", "3001.DAT", "0 Brick|0 BFC CERTIFY CCW|"},
      {"ldraw/parts/", "s\\3001s01.dat", "0 ~Side|"},
      {"ldraw/parts/s/", "3001S01.dat", "0 ~Side|"},
      {"ldraw/p/", "stud.dat", "0 Stud|"},
      {"ldraw/parts/", "big.dat", "0 Big|" + big + "|"},
      {"ldraw/parts/", "empty.dat", ""},
      {"ldraw/", "parts", "<absent>"},
      {"ldraw/", "models/", "<absent>"},
      {"ldraw/parts/", "missing.dat", "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + c.name);
    EXPECT_EQ(Lines(*tree, c.folder, c.name), c.lines);
  }
  EXPECT_EQ(tree->Find("ldraw/parts/", "3001.dat")->number, 100u);
  EXPECT_EQ(tree->end_number(), 106u);
  // Path joins the archive's path and the entry's name as stored, letter case kept, not the
  // lower-cased name looked up.
  EXPECT_EQ(tree->Path(*tree->Find("ldraw/p/", "stud.dat")), dir.path() + "lib.zip/ldraw/P/Stud.DAT");
  // "" is the archive's root; "ldraw/parts/s/" exists only through an entry's name, with no
  // directory entry of its own.
  for (const char* folder : {"", "ldraw/", "LDraw/Parts/", "ldraw/parts/s/", "ldraw/models/"})
    EXPECT_TRUE(tree->HasFolder(folder)) << folder;
  // "parts/" fails because every entry sits under "ldraw/"; a file's name with "/" added is not a
  // folder.
  for (const char* folder : {"parts/", "ldraw/p/48/", "ldraw/parts/3001.dat/"})
    EXPECT_FALSE(tree->HasFolder(folder)) << folder;
}

// Archives made to harm: each gives a clear error or a file not found or
// not read, at once, and nothing is written anywhere.
TEST(ZipTree, HostileArchivesAreRefusedOrLeftUnread) {
  testing::TempDir dir;
  const std::string good = MakeZip({{"parts/a.dat", "0 A\n"}});
  // The last 22 bytes kept are the zip end record with no comment, so "directory cut" removes 8
  // bytes the record still points into, and "entry cut" keeps only the first 40 bytes before it.
  struct Case {
    std::string what;
    std::string bytes;
  } damaged[] = {
      {"empty", ""},
      {"text", "0 not a zip\n"},
      {"end record cut short", good.substr(0, good.size() - 10)},
      {"end record cut shorter", good.substr(0, good.size() - 21)},
      {"directory cut", good.substr(0, good.size() - 30) + good.substr(good.size() - 22)},
      {"entry cut", good.substr(0, 40) + good.substr(good.size() - 22)},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.zip", c.bytes);
    // Refused with a reason, or nothing in it can be read.
    for (const bool from_file : {false, true}) {
      std::string error;
      const auto tree =
          from_file ? ZipTree::Open(dir.path() + "bad.zip", 0, error) : ZipTree::FromMemory(c.bytes, 0, error);
      // Either outcome passes: a refusal with a reason, or a.dat not coming back intact.
      if (tree == nullptr)
        EXPECT_FALSE(error.empty());
      else
        EXPECT_NE(Lines(*tree, "parts/", "a.dat"), "0 A|");
    }
  }
  std::string error;
  EXPECT_EQ(ZipTree::Open(dir.path() + "missing.zip", 0, error), nullptr);

  std::string bad_data = MakeZip({{"parts/crc.dat", "0 Checked\n", false}});
  bad_data[bad_data.find("0 Checked")] = '1';  // the stored bytes no longer match their checksum
  // The fourth field is the size each entry claims unpacked: 4 GiB is past kLargestEntry's 256
  // MiB, 10 is under liar's 1000 bytes, and 100 is over short's 8.
  const std::string hostile = MakeZip({{"../x.dat", "0 Outside\n"},
                                       {"parts/../../y.dat", "0 Outside\n"},
                                       {"/abs.dat", "0 Outside\n"},
                                       {"C:/drive.dat", "0 Outside\n"},
                                       {"parts/bomb.dat", std::string(1000, '0'), true, std::uint64_t{4} << 30},
                                       {"parts/liar.dat", std::string(1000, '0'), true, 10},
                                       {"parts/short.dat", "0 Short\n", true, 100},
                                       {"parts/ok.dat", "0 Fine\n"}});
  for (const bool crc : {false, true}) {
    const auto tree = ZipTree::FromMemory(crc ? bad_data : hostile, 0, error);
    ASSERT_NE(tree, nullptr) << error;
    // Names climbing out with "..", absolute names and drive names are not found however the
    // folder and name are split.
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{{"", "../x.dat"},
                                                                                       {"parts/", "../x.dat"},
                                                                                       {"parts/", "../../y.dat"},
                                                                                       {"", "parts/../../y.dat"},
                                                                                       {"", "/abs.dat"},
                                                                                       {"/", "abs.dat"},
                                                                                       {"", "C:/drive.dat"}})
      EXPECT_FALSE(tree->Find(folder, name)) << folder << name;
    if (!crc) {
      EXPECT_EQ(Lines(*tree, "parts/", "bomb.dat"), "<closed>");  // claims 4 GB: not unpacked
      EXPECT_EQ(Lines(*tree, "parts/", "liar.dat"), "<closed>");  // unpacks to more than it claims
      EXPECT_EQ(Lines(*tree, "parts/", "short.dat"), "<closed>");
      EXPECT_EQ(Lines(*tree, "parts/", "ok.dat"), "0 Fine|");
    } else {
      EXPECT_EQ(Lines(*tree, "parts/", "crc.dat"), "<closed>");
    }
  }
  // Only the archive this test wrote is left: no entry was unpacked to disk.
  EXPECT_EQ(dir.List(), "bad.zip");
}

TEST(ZipTree, ThreadsReadAtOnce) {
  std::vector<testing::ZipEntry> entries;
  // Each entry's letter differs from its neighbours', so bytes read through a handle another
  // thread moved would not match.
  for (int k = 0; k < 64; ++k)
    entries.push_back({"p/" + std::to_string(k) + ".dat", std::string(5000, static_cast<char>('a' + k % 26))});
  const std::string bytes = MakeZip(entries);
  std::string error;
  const auto tree = ZipTree::FromMemory(bytes, 0, error);
  ASSERT_NE(tree, nullptr);
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  // Four threads each read all 64 entries, so every one of the 256 reads must come back whole.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 64; ++k)
        if (Lines(*tree, "p/", std::to_string(k) + ".dat") == std::string(5000, static_cast<char>('a' + k % 26)) + "|")
          ++right;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(right, 4 * 64);
}

}  // namespace
}  // namespace kelvanor
