/*
 * Checks the CSV, the JSON, the order of a part's colours and the not-found summary on small
 * hand-made lists. The fixture defines three colours, and the third gives code 04 another name to
 * show that the first definition of a code wins. Its helpers join the sink's pieces into one
 * string and build the data with the total as the sum of the part counts.
 */
#include "export_formats.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

class ExportFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    // "04" reaches the same colour as "4", so Not_Red is a second definition that the table must
    // ignore.
    for (const char* line : {"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333",
                             "0 !COLOUR Light_Bluish_Grey CODE 71 VALUE #A0A5A9 EDGE #333333",
                             "0 !COLOUR Not_Red CODE 04 VALUE #000000 EDGE #333333"})  // the first definition wins
      colours.AddLine(line);
  }
  std::string Csv(const BuyingListData& data) {
    std::string out;
    WriteCsv(data, [&](std::string_view piece) { out += piece; });
    return out;
  }
  std::string Json(const BuyingListData& data) {
    std::string out;
    WriteJson(data, [&](std::string_view piece) { out += piece; });
    return out;
  }
  // The data points at the fixture's codes and colours, so it is used only while the fixture
  // lives.
  BuyingListData Data(std::vector<PartRecord> parts, std::vector<ModelScan::NotFound> not_found = {}) {
    std::int64_t total = 0;
    for (const auto& p : parts) total += p.count;
    return {"m.ldr", total, std::move(parts), std::move(not_found), &codes, &colours};
  }
  ColourCodes codes;
  ColourTable colours;
};

// "a,1" comes before "b" and is quoted for its comma, and the description is quoted for its
// newline. The colours of b come in the order 4 (entered as "04", shown as 4), 71, then 0x2FF00AA
// before Chrome by text. The direct colour is named by its #FF00AA, and 999 has no name, leaving
// an empty field.
TEST_F(ExportFormats, CsvHasARowPerPartAndColourInCodeOrderQuotedWhereNeeded) {
  const ColourId direct = codes.Of("0x2ff00aa"), word = codes.Of("Chrome"), red = codes.Of("04");
  const BuyingListData data = Data({
      {"Line\nBreak", true, "b.dat", 7, {{word, 1}, {direct, 1}, {codes.Of("71"), 2}, {red, 3}}},
      {"Plain", false, "a,1.dat", 2, {{codes.Of("999"), 2}}},
  });
  EXPECT_EQ(Csv(data),
            "part,description,colour_code,colour,count,bfc\r\n"
            "\"a,1\",Plain,999,,2,No\r\n"
            "b,\"Line\nBreak\",4,Red,3,Yes\r\n"
            "b,\"Line\nBreak\",71,Light Bluish Grey,2,Yes\r\n"
            "b,\"Line\nBreak\",0x2FF00AA,#FF00AA,1,Yes\r\n"
            "b,\"Line\nBreak\",Chrome,,1,Yes\r\n");
}

// Leading zeros go from "0012345678901", and codes past a ColourId's range still sort by value, by
// length and then by text, before Chrome.
TEST_F(ExportFormats, DecimalCodesTooLargeForANumberSortWithTheNumbers) {
  const BuyingListData data = Data({{"Brick",
                                     true,
                                     "3001.dat",
                                     6,
                                     {{codes.Of("Chrome"), 1},
                                      {codes.Of("99999999999"), 1},
                                      {codes.Of("0012345678901"), 1},
                                      {codes.Of("1073741823"), 1},
                                      {codes.Of("100000000000"), 1},
                                      {codes.Of("4"), 1}}}});
  std::string codes_in_order;
  const BuyingListRows rows(data);
  for (const BuyingListRow& row : rows.rows()) codes_in_order += row.text->code + " ";
  EXPECT_EQ(codes_in_order, "4 1073741823 12345678901 99999999999 100000000000 Chrome ");
}

TEST_F(ExportFormats, JsonListsPartsColoursAndFilesNotFound) {
  // With no parts and no missing files, both arrays close on the line they open on.
  EXPECT_EQ(Json(Data({})), "{\n  \"model\": \"m.ldr\",\n  \"total\": 0,\n  \"parts\": [],\n  \"not_found\": []\n}\n");
  // 12345 has no definition and no BrickLink colour, so name, rgb and bricklink_colour are all
  // null rather than missing.
  const BuyingListData data =
      Data({{"Brick", true, "3001.dat", 3, {{codes.Of("4"), 2}, {codes.Of("12345"), 1}}}}, {{"ghost.dat", 2}});
  EXPECT_EQ(Json(data), R"({
  "model": "m.ldr",
  "total": 3,
  "parts": [
    {
      "part": "3001",
      "file": "3001.dat",
      "bricklink_item": "3001",
      "description": "Brick",
      "bfc": true,
      "count": 3,
      "colours": [
        {
          "code": "4",
          "name": "Red",
          "rgb": "#C91A09",
          "bricklink_colour": 5,
          "count": 2
        },
        {
          "code": "12345",
          "name": null,
          "rgb": null,
          "bricklink_colour": null,
          "count": 1
        }
      ]
    }
  ],
  "not_found": [
    {
      "file": "ghost.dat",
      "count": 2
    }
  ]
}
)");
}

// The cases cover no missing files (empty text), singular and plural words, ESC and tab shown as
// "?", and 12 files of which the first ten are named and two counted.
TEST(NotFoundSummary, CountsAndNamesAtMostTen) {
  ModelScan::NotFoundFiles many{12, 12, {}};
  for (int k = 0; k < 10; ++k) many.first.push_back({std::string("f").append(std::to_string(k)).append(".dat"), 1});
  struct Case {
    ModelScan::NotFoundFiles not_found;
    std::string summary;
  } cases[] = {
      {{}, ""},
      {{1, 1, {{"x.dat", 1}}}, "1 reference to 1 file not found: x.dat (1)"},
      {{1, 2, {{"\x1b[2Jx\t.dat", 2}}}, "2 references to 1 file not found: ?[2Jx?.dat (2)"},
      {{2, 3, {{"ghost.dat", 2}, {"x.dat", 1}}}, "3 references to 2 files not found: ghost.dat (2), x.dat (1)"},
      {many,
       "12 references to 12 files not found: f0.dat (1), f1.dat (1), f2.dat (1), f3.dat (1), f4.dat (1), f5.dat (1), "
       "f6.dat (1), f7.dat (1), f8.dat (1), f9.dat (1) and 2 more"},
  };
  for (const auto& c : cases) EXPECT_EQ(NotFoundSummary(c.not_found), c.summary);
}

}  // namespace
}  // namespace kelvanor
