#include "line_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_dir.h"

namespace kelvanor {
namespace {

std::vector<std::string> ReadAll(const std::string& path) {
  LineReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"no final end", "a\nb", {"a", "b"}},
      {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}},
      {"empty file", "", {}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "1 16 a.dat\r\n",
       {"1 16 a.dat"}},
      {"mark only at the start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"windows-1252", "0 Caf\xE9\r\n", {"0 Café"}},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(dir.Write("f.txt", c.bytes)), c.lines);
  }
}

TEST(LineReader, KeepsCrLfTogetherAcrossBufferRefills) {
  testing::TempDir dir;
  // The CR is the last byte of the first 64 KiB read, its LF the first of the next.
  const std::string first(65535, 'y');
  const std::string longer(200000, 'z');  // longer than the buffer
  EXPECT_EQ(ReadAll(dir.Write("f.txt", first + "\r\nnext\r\n" + longer + "\r\nlast")),
            (Lines{first, "next", longer, "last"}));
}

TEST(LineReader, DecodesLinesThatSpanSeveralReads) {
  testing::TempDir dir;
  const std::string tail(100, 'x');
  LineReader reader(dir.Write("f.txt", "0 Caf\xE9 " + tail + "\r\n" + tail + " \xE9\nnext"), 16);
  Lines lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"0 Café " + tail, tail + " é", "next"}));
}

TEST(LineReader, CutsOverlongLinesAndGoesOn) {
  testing::TempDir dir;
  const std::size_t max = LineReader::kMaxLineLength;
  const std::string huge(3 * max + 17, 'h');
  const std::string exact(max, 'e');
  const Lines lines = ReadAll(dir.Write("f.txt", huge + "\r\nnext\r" + exact + "\nlast"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(max, 'h'));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], exact);
  EXPECT_EQ(lines[3], "last");
}

TEST(LineReader, FolderOrMissingFileReadsNothing) {
  testing::TempDir dir;
  LineReader folder(dir.path());
  LineReader missing(dir.path() + "nothing.dat");
  std::string line;
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_FALSE(folder.ReadLine(line));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.ReadLine(line));
}

}  // namespace
}  // namespace kelvanor
