#include "line_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "temp_dir.h"
#include "text.h"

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

// What BlankBits should say of a line: its blanks when it is short and ASCII.
std::optional<std::uint64_t> PlainBlankBits(std::string_view line) {
  if (line.size() > 64) return std::nullopt;
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (static_cast<unsigned char>(line[k]) >= 0x80) return std::nullopt;
    if (line[k] == ' ' || line[k] == '\t') bits |= std::uint64_t{1} << k;
  }
  return bits;
}

TEST(LineReader, TellsTheBlanksOfShortPlainLines) {
  // Lines of every length around the 16-byte steps and the 64-byte limit,
  // blanks in various places, and lines that are not plain ASCII.
  std::vector<std::string> lines;
  for (std::size_t size = 0; size <= 70; ++size) {
    std::string line;
    for (std::size_t k = 0; k < size; ++k) line += "1 \t2ab "[k % 7];
    lines.push_back(line);
  }
  lines.push_back("1 16 0 0 0 1 0 0 0 1 0 0 0 1 Caf\xC3\xA9.dat");
  lines.push_back("1 16 0 0 0 1 0 0 0 1 0 0 0 1 Caf\xE9.dat");
  std::string bytes;
  for (const auto& line : lines) bytes += line + (line.size() % 2 ? "\r\n" : "\n");
  testing::TempDir dir;
  LineReader reader(dir.Write("m.ldr", bytes));
  std::string_view line;
  for (const auto& expected : lines) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(reader.ReadLine(line));
    const auto bits = reader.BlankBits();
    if (!bits) {
      // Not known: only ever for long lines or lines that are not ASCII.
      EXPECT_FALSE(PlainBlankBits(expected));
      continue;
    }
    EXPECT_EQ(line, expected);
    EXPECT_EQ(bits, PlainBlankBits(expected));
  }
}

// Lines of 0 to 100 bytes of blanks, letters and a non-ASCII byte (one
// line in rare_non_ascii when not 1), ended by LF, CR LF or CR; written to
// bytes.
Lines RandomLines(std::mt19937& random, std::string& bytes, unsigned rare_non_ascii = 1) {
  Lines raw;
  std::string end;
  for (int k = 0; k < 3000; ++k) {
    std::string line;
    const int size = static_cast<int>(random() % 101);
    const bool non_ascii = random() % rare_non_ascii == 0;
    for (int i = 0; i < size; ++i) line += " \t1a.z\xE9"[random() % (non_ascii ? 7 : 6)];
    raw.push_back(line);
    // (A CR, then an empty line ended by LF, is one CR LF.)
    const bool after_cr = end == "\r" && line.empty();
    end = random() % 3 == 0 || after_cr ? "\r\n" : random() % 2 ? "\n" : "\r";
    bytes += line + end;
  }
  return raw;
}

constexpr std::size_t kBufferSizes[] = {16, 17, 63, 64, 65, 1000, 256 * 1024};

TEST(LineReader, ReadsRandomTextLikeAPlainSplitWhateverItsBuffer) {
  // Read through buffers that cut the lines anywhere.
  std::mt19937 random(7);
  std::string bytes;
  const Lines raw = RandomLines(random, bytes);
  testing::TempDir dir;
  const std::string path = dir.Write("m.ldr", bytes);
  for (const std::size_t buffer : kBufferSizes) {
    SCOPED_TRACE(buffer);
    LineReader reader(path, buffer);
    std::string_view line;
    for (const std::string& expected : raw) {
      ASSERT_TRUE(reader.ReadLine(line));
      ASSERT_EQ(line, text::DecodeFileText(expected));
      const auto bits = reader.BlankBits();
      // A line cut by a refill may go without; the whole file in one read
      // tells every short plain line's blanks.
      if (bits || buffer > bytes.size()) {
        ASSERT_EQ(bits, PlainBlankBits(expected));
      }
    }
    EXPECT_FALSE(reader.ReadLine(line));
  }
}

TEST(LineReader, ShortLinesTakenInBulkAreTheLinesReadOneByOne) {
  // Lines taken from the buffer in bulk, some turned down and then read one
  // by one, come in the same order with the same blanks, whatever the
  // buffer, and whichever line ends meet at a buffer's end.
  std::mt19937 random(11);
  std::string bytes;
  const Lines raw = RandomLines(random, bytes, 20);
  testing::TempDir dir;
  const std::string path = dir.Write("m.ldr", bytes);
  for (const std::size_t buffer : kBufferSizes) {
    SCOPED_TRACE(buffer);
    LineReader reader(path, buffer);
    std::size_t next = 0, taken = 0;
    bool failed = false;
    while (next < raw.size() && !failed) {
      reader.ReadShortLines([&](std::string_view line, std::uint64_t blanks) {
        if (random() % 8 == 0) return false;  // left for ReadLine
        const std::string& expected = raw[next];
        failed = line != expected || blanks != PlainBlankBits(expected);
        EXPECT_EQ(line, expected) << "line " << next;
        EXPECT_EQ(blanks, PlainBlankBits(expected)) << "line " << next;
        ++next;
        ++taken;
        return !failed;
      });
      std::string_view line;
      if (next == raw.size() || failed) break;
      ASSERT_TRUE(reader.ReadLine(line));
      ASSERT_EQ(line, text::DecodeFileText(raw[next])) << "line " << next;
      ++next;
    }
    std::string_view line;
    EXPECT_FALSE(reader.ReadLine(line));
    // Bulk reading needs the line and the byte after it in the buffer.
    if (buffer > 1000) {
      EXPECT_GT(taken, raw.size() / 3);
    }
  }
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
