/*
 * Calls ReadPartHeader on files written to a temporary folder and checks the results. The
 * description comes from the first line, and the BFC flag comes from the header lines that follow
 * it. The BrickLink number is read only with kBricklink, the "Part #" fallback uses the given
 * name, and nothing comes back for a path that cannot be opened. Table cases run under
 * SCOPED_TRACE so that a failing case is named.
 */
#include "part_header.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

// Edge cases in the table follow from ScanHeader. Only spaces are trimmed, so a tab-indented line
// does not start with '0' and ends the header. Only five characters are checked, so "0 BFCXYZ"
// certifies. The first line is always the description, never the BFC line. "0" alone is too short
// and skips the header scan, while "0 " gives an empty description but still scans.
TEST(PartHeader, DescriptionAndBfcFromTheHeader) {
  // A type 4 drawing line: it does not start with '0', so it ends the header scan, and a BFC line
  // after it is ignored.
  const std::string drawing = "4 16 1 0 0 0 0 1 1 1 1 1 1 0";
  struct Case {
    const char* name;
    std::string file;
    std::string description;
    bool bfc;
  } cases[] = {
      {"certified", CrLf({"0 Brick 2 x 4", "0 Name: 3001.dat", "0 BFC CERTIFY CCW", drawing}), "Brick 2 x 4", true},
      {"not certified", CrLf({"0 Brick 2 x 4", "0 BFC NOCERTIFY", drawing}), "Brick 2 x 4", false},
      {"lower case", CrLf({"0 Brick", "0 bfc certify"}), "Brick", true},
      {"nocertify in any case, anywhere", CrLf({"0 Brick", "0 BFC CERTIFY, NoCertify"}), "Brick", false},
      {"almost nocertify", CrLf({"0 Brick", "0 BFC NOCERTIF"}), "Brick", true},
      {"after the first drawing line", CrLf({"0 Brick", drawing, "0 BFC CERTIFY"}), "Brick", false},
      {"indented by spaces", CrLf({"0 Brick", "   0 BFC CERTIFY CW"}), "Brick", true},
      {"indented by a tab ends the scan", CrLf({"0 Brick", "\t0 BFC CERTIFY", "0 BFC CERTIFY"}), "Brick", false},
      {"blank lines between", CrLf({"0 Brick", "", "    ", "0 BFC CERTIFY"}), "Brick", true},
      {"first line is never the BFC line", CrLf({"0 BFC CERTIFY CCW", drawing}), "BFC CERTIFY CCW", false},
      {"only the first BFC line counts", CrLf({"0 Brick", "0 BFC NOCERTIFY", "0 BFC CERTIFY"}), "Brick", false},
      {"five characters test", CrLf({"0 Brick", "0 BFCXYZ"}), "Brick", true},
      {"comment lines only", CrLf({"0 Brick", "0 Author: someone"}), "Brick", false},
      {"inner spaces kept", CrLf({"0 Brick  2 x  4  "}), "Brick  2 x  4", false},
      {"leading space and zero", CrLf({" 0 Brick 2 x 4", "0 BFC CERTIFY"}), "Brick 2 x 4", true},
      {"two leading spaces: no comment", CrLf({"  0 Brick 2 x 4", "0 BFC CERTIFY"}), "Part #3001", false},
      {"reference first", CrLf({"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001s01.dat", "0 BFC CERTIFY"}), "Part #3001", false},
      {"exactly zero", CrLf({"0", "0 BFC CERTIFY"}), "", false},
      {"zero and a space", CrLf({"0 ", "0 BFC CERTIFY"}), "", true},
      {"empty file", "", "", false},
      {"utf-8 description", CrLf({"0 Brick  1 x  4 with \"Café\" Pattern"}), "Brick  1 x  4 with \"Café\" Pattern",
       false},
      {"windows-1252 description", CrLf({"0 Caf\xE9 Sign"}), "Café Sign", false},
      {"lf lines", testing::Lf({"0 Plate", "0 BFC CERTIFY"}), "Plate", true},
  };
  // Every case rewrites the same file name in one folder.
  testing::TempDir dir;
  // Reading on for keywords changes neither.
  for (const HeaderKeywords keywords : {HeaderKeywords::kSkip, HeaderKeywords::kBricklink}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const auto header = ReadPartHeader(dir.Write("3001.dat", c.file), "3001.dat", keywords);
      ASSERT_TRUE(header.has_value());
      EXPECT_EQ(header->description, c.description);
      EXPECT_EQ(header->bfc, c.bfc);
    }
  }
}

// The keyword word must be exactly "bricklink" in any case, so "Bricklinks" and "BricklinkX" are
// rejected. Empty ids are skipped in favour of later keywords. The description line is never
// searched, because ScanHeader starts after it.
TEST(PartHeader, BricklinkNumberFromTheHeadersKeywords) {
  const std::string drawing = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3626cs02.dat";
  // One million characters, far longer than the 4096-byte kPartHeaderReadSize buffer that the path
  // overload opens with.
  const std::string huge(1000000, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string bricklink;
  } cases[] = {
      {"after the BFC line", CrLf({"0 Head", "0 BFC CERTIFY CCW", "", "0 !KEYWORDS Bricklink 3626cpb1710, set 71017"}),
       "3626cpb1710"},
      {"among other keywords", CrLf({"0 Head", "0 !KEYWORDS Black Vulcan, Bricklink 3626cpb1992, set 71020"}),
       "3626cpb1992"},
      {"on a second keywords line", CrLf({"0 Head", "0 !KEYWORDS a, b", "0 !KEYWORDS c, Bricklink 973pb01"}),
       "973pb01"},
      {"any letter case", CrLf({"0 Head", "0 !keywords BRICKLINK 973pb02"}), "973pb02"},
      {"the first of two wins", CrLf({"0 Head", "0 !KEYWORDS Bricklink one, Bricklink two", "0 !KEYWORDS Bricklink x"}),
       "one"},
      {"before the BFC line", CrLf({"0 Head", "0 !KEYWORDS Bricklink early", "0 BFC CERTIFY"}), "early"},
      {"the word after it only", CrLf({"0 Head", "0 !KEYWORDS Bricklink  3001  old number"}), "3001"},
      {"markup characters kept", CrLf({"0 Head", "0 !KEYWORDS Bricklink a&b<c\"d"}), "a&b<c\"d"},
      {"not after the first line of another type", CrLf({"0 Head", drawing, "0 !KEYWORDS Bricklink late"}), ""},
      {"nothing after Bricklink", CrLf({"0 Head", "0 !KEYWORDS Bricklink, Bricklink   , x"}), ""},
      {"a word that only starts so", CrLf({"0 Head", "0 !KEYWORDS Bricklinks 1, BricklinkX 2"}), ""},
      {"not a keywords line", CrLf({"0 Head", "0 // Bricklink 3001", "0 !HISTORY Bricklink 3002"}), ""},
      {"a keywords line of a megabyte", CrLf({"0 Head", "0 !KEYWORDS " + huge + ", Bricklink big1"}), "big1"},
      {"an id of a megabyte", CrLf({"0 Head", "0 !KEYWORDS Bricklink " + huge}), huge},
      {"decoded as every text of a file", CrLf({"0 Head", "0 !KEYWORDS Bricklink ab\xFF\x01"}), "ab\xC3\xBF\x01"},
      {"the description is no keywords line", CrLf({"0 !KEYWORDS Bricklink 1"}), ""},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("3626cpd64.dat", c.file);
    const auto header = ReadPartHeader(path, "3626cpd64.dat", HeaderKeywords::kBricklink);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->bricklink, c.bricklink);
    EXPECT_EQ(ReadPartHeader(path, "3626cpd64.dat")->bricklink, "");  // read only when asked for
  }
}

// The only line is a type 2 line, not a comment, so the description falls back to "Part #" and the
// part number taken from the name. A name without a dot gives the whole name.
TEST(PartHeader, NameWithoutDotGivesTheWholeNameAsPartNumber) {
  testing::TempDir dir;
  const auto header = ReadPartHeader(dir.Write("brick", "2 24 0 0 0 1 1 1\n"), "brick");
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->description, "Part #brick");
}

// Both a missing path and a folder must fail to open; the reader is then closed, and
// ReadPartHeader returns nothing.
TEST(PartHeader, UnreadableFileGivesNothing) {
  testing::TempDir dir;
  EXPECT_FALSE(ReadPartHeader(dir.path() + "missing.dat", "missing.dat").has_value());
  EXPECT_FALSE(ReadPartHeader(dir.MakeDir("folder.dat"), "folder.dat").has_value());
}

}  // namespace
}  // namespace kelvanor
