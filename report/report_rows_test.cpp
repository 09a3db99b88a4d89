// GCC 12 at -O3 warns falsely (-Wrestrict, its bug 105651) about
// "text" + std::to_string(n), which these tests use for names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "report_rows.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

// The row of a single part.
std::string RowText(const PartRecord& part, Section section) {
  return std::string(SectionRows({part}, section).rows().at(0).text);
}

TEST(ReportRows, RowTextsJoinTheFieldsInSectionOrder) {
  const PartRecord brick{"Brick 2 x 4", true, "3001.dat", 12};
  EXPECT_EQ(RowText(brick, Section::kByName), "Brick 2 x 4ÿYesÿ3001ÿ12");
  EXPECT_EQ(RowText(brick, Section::kByPartNumber), "3001ÿBrick 2 x 4ÿYesÿ12");
  EXPECT_EQ(RowText(brick, Section::kByCount), "000000012ÿBrick 2 x 4ÿYesÿ3001");
  EXPECT_EQ(SectionRows({{"Brick 2 x 4", false, "3001.dat", 12}}, Section::kByName).rows().at(0).field(1), "No ");
  EXPECT_EQ(PaddedCount(1234567890), "1234567890");
}

TEST(ReportRows, RowsStayWholeWhenTheSectionMoves) {
  // A short text would fit inside a string object and move with it.
  SectionRows rows({{"", false, "a", 1}}, Section::kByName);
  const SectionRows moved = std::move(rows);
  EXPECT_EQ(moved.rows().at(0).text, "ÿNo ÿaÿ1");
}

// "description|part number" of each row, in sorted order.
std::vector<std::string> Order(const std::vector<PartRecord>& parts, Section section, int description,
                               int part_number) {
  std::vector<std::string> out;
  const SectionRows sorted(parts, section);
  for (const auto& row : sorted.rows())
    out.push_back(std::string(row.field(description)) + "|" + std::string(row.field(part_number)));
  return out;
}

TEST(ReportRows, OrdersBySeparatorAndThenTheNextFields) {
  using V = std::vector<std::string>;
  const std::vector<PartRecord> parts = {
      {"Brick 2 x 4", true, "3001.dat", 12}, {"Brick 2 x 4 with Pattern", false, "3001p11.dat", 3},
      {"Brick 2 x 4", true, "30.dat", 100},  {"Plate", false, "3024.dat", 3},
      {"Plate", true, "3023.dat", 3},        {"brick", true, "b.dat", 12},
  };
  EXPECT_EQ(Order(parts, Section::kByName, 0, 2), (V{"Brick 2 x 4 with Pattern|3001p11", "Brick 2 x 4|3001",
                                                     "Brick 2 x 4|30", "Plate|3024", "Plate|3023", "brick|b"}));
  EXPECT_EQ(Order(parts, Section::kByPartNumber, 1, 0), (V{"Brick 2 x 4 with Pattern|3001p11", "Brick 2 x 4|3001",
                                                           "Plate|3023", "Plate|3024", "Brick 2 x 4|30", "brick|b"}));
  // Counts 3, 12, 100; equal counts by description, then BFC ("No " first), then part number.
  EXPECT_EQ(Order(parts, Section::kByCount, 1, 3), (V{"Brick 2 x 4 with Pattern|3001p11", "Plate|3024", "Plate|3023",
                                                      "Brick 2 x 4|3001", "brick|b", "Brick 2 x 4|30"}));
}

TEST(ReportRows, CharactersAboveTheSeparatorSortAfterTheFieldAlone) {
  const std::vector<PartRecord> parts = {
      {"Sign€", true, "a.dat", 1}, {"Sign", true, "b.dat", 1}, {"Signé", true, "c.dat", 1}};
  std::vector<std::string> order;
  const SectionRows sorted(parts, Section::kByName);
  for (const auto& row : sorted.rows()) order.emplace_back(row.field(0));
  EXPECT_EQ(order, (std::vector<std::string>{"Signé", "Sign", "Sign€"}));
}

TEST(ReportRows, SortsMoreThan32767Parts) {
  std::vector<PartRecord> parts;
  for (int i = 40000; i > 0; --i)
    parts.push_back({"d" + std::to_string(i % 977), true, std::to_string(i) + ".dat", i % 13 + 1});
  for (const auto section : {Section::kByName, Section::kByPartNumber, Section::kByCount}) {
    const SectionRows sorted(parts, section);
    const auto& rows = sorted.rows();
    ASSERT_EQ(rows.size(), parts.size());
    for (std::size_t k = 1; k < rows.size(); ++k) ASSERT_LE(rows[k - 1].text, rows[k].text) << k;
  }
}

}  // namespace
}  // namespace kelvanor
