#include "safe_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor {
namespace {

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  testing::TempDir dir;
  dir.Write("report.txt", "old report");
  EXPECT_EQ(WriteFileAtomically(dir.path() + "report.txt", "new report\r\n"), std::nullopt);
  EXPECT_EQ(dir.Read("report.txt"), "new report\r\n");
  EXPECT_EQ(dir.List(), "report.txt");
}

TEST(WriteFileAtomically, FailureNamesThePathAndTheReason) {
  testing::TempDir dir;
  dir.Write("file", "x");
  dir.MakeDir("dir");
  struct Case {
    std::string path;
    std::string message;  // the system's words; on Windows, whatever they are, after the path
  } cases[] = {
#ifdef _WIN32
      {dir.path() + "missing/report.txt", ""}, {dir.path() + "file/report.txt", ""},
      {dir.path() + "dir", "Is a directory"},  {dir.path() + "dir\\", "Is a directory"},
#else
      {dir.path() + "missing/report.txt", "No such file or directory"},
      {dir.path() + "file/report.txt", "Not a directory"},
      {dir.path() + "dir", "Is a directory"},
#endif
      {dir.path() + "dir/", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto error = WriteFileAtomically(c.path, "report");
    ASSERT_TRUE(error);
    ASSERT_GT(error->size(), c.path.size() + 2);
    EXPECT_EQ(error->substr(0, c.path.size() + 2), c.path + ": ");
    if (!c.message.empty()) {
      EXPECT_EQ(error->substr(c.path.size() + 2), c.message);
    }
  }
  EXPECT_EQ(dir.List(), "dir file");
}

#ifdef _WIN32
// A device is written into, not replaced; reserved names are devices in
// every folder.
TEST(WriteFileAtomically, WritesIntoWindowsDevices) {
  testing::TempDir dir;
  for (const std::string& path : {std::string("NUL"), std::string("nul"), dir.path() + "NUL"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(WriteFileAtomically(path, "report"), std::nullopt);
  }
  EXPECT_EQ(dir.List(), "");
}
#endif

TEST(FileWriter, WrittenInPiecesAndDiscardedWithoutCommit) {
  testing::TempDir dir;
  dir.Write("report.txt", "old");
  {
    FileWriter writer(dir.path() + "report.txt");
    writer.Write("half");
  }
  EXPECT_EQ(dir.Read("report.txt"), "old");
  EXPECT_EQ(dir.List(), "report.txt");
  FileWriter writer(dir.path() + "report.txt");
  for (const char* piece : {"one ", "two ", "three"}) writer.Write(piece);
  EXPECT_EQ(writer.Commit(), std::nullopt);
  EXPECT_EQ(dir.Read("report.txt"), "one two three");
}

}  // namespace
}  // namespace kelvanor
