#include "part_header.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

TEST(PartHeader, DescriptionAndBfcFromTheHeader) {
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
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = ReadPartHeader(dir.Write("3001.dat", c.file), "3001.dat");
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->description, c.description);
    EXPECT_EQ(header->bfc, c.bfc);
  }
}

TEST(PartHeader, NameWithoutDotGivesTheWholeNameAsPartNumber) {
  testing::TempDir dir;
  const auto header = ReadPartHeader(dir.Write("brick", "2 24 0 0 0 1 1 1\n"), "brick");
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->description, "Part #brick");
}

TEST(PartHeader, UnreadableFileGivesNothing) {
  testing::TempDir dir;
  EXPECT_FALSE(ReadPartHeader(dir.path() + "missing.dat", "missing.dat").has_value());
  EXPECT_FALSE(ReadPartHeader(dir.MakeDir("folder.dat"), "folder.dat").has_value());
}

}  // namespace
}  // namespace kelvanor
