/*
 * Checks the report writer's output against exact expected text: the header lines, the three
 * sorted sections with dot-filled columns, column widths taken from the longest text or the
 * heading, widths counted in characters rather than bytes, part numbers without their extension,
 * and a long report reaching its sink in bounded pieces. Body drops the six header lines and turns
 * CR LF into LF so the expected texts stay readable, and it fails any line that lacks CR LF.
 */
#include "report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvanor {
namespace {

// Fixed header values, so the first six lines of every report are known exactly.
const ReportHeader kHeader{"models/car.ldr", "12/11/2024 4:05:09 PM", "Kelvanor 1.0.0", "https://example.org/",
                           "parts@example.org"};

// The report from line 7 on, with its lines ended by LF for readability.
std::string Body(const std::string& report) {
  std::string body;
  std::size_t pos = 0;
  for (int line = 1; pos < report.size(); ++line) {
    const std::size_t end = report.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line " << line << " has no CR LF";
    // Stopping here matters: with end at npos, pos = end + 2 would wrap around to 1 and the scan
    // would start over.
    if (end == std::string::npos) break;
    if (line >= 7) body += report.substr(pos, end - pos) + "\n";
    pos = end + 2;
  }
  return body;
}

// Widths here are 27 for the name (24 characters + 3), 10 for BFC, 10 for the part number (7 + 3)
// and 10 for the count (heading 7 + 3), so the rule is 57 dashes. In the count section 3 comes
// before 12 by value, although as text "12" would sort first.
TEST(ReportWriter, ReproducesTheWorkedExample) {
  const std::vector<PartRecord> parts = {{"Brick 2 x 4", true, "3001.dat", 12},
                                         {"Brick 2 x 4 with Pattern", false, "3001p11.dat", 3}};
  const std::string report = FormatReport(kHeader, parts, 15);
  EXPECT_EQ(report.substr(0, report.find("Total")),
            "Parts list for LDraw file models/car.ldr\r\n"
            "Generated at 12/11/2024 4:05:09 PM\r\n"
            "Kelvanor 1.0.0\r\n"
            "Website: https://example.org/\r\n"
            "Email: parts@example.org\r\n"
            "---------------------------------------\r\n");
  EXPECT_EQ(Body(report),
            "Total parts: 15\n"
            "\n"
            "SORT BY NAME\n"
            "Part Name                  BFC Comp  Part #    # Parts\n"
            "---------------------------------------------------------\n"
            "Brick 2 x 4 with Pattern...No .......3001p11...3\n"
            "Brick 2 x 4................Yes.......3001......12\n"
            "\n"
            "\n"
            "SORT BY PART #\n"
            "Part #    Part Name                  BFC Comp  # Parts\n"
            "---------------------------------------------------------\n"
            "3001p11...Brick 2 x 4 with Pattern...No .......3\n"
            "3001......Brick 2 x 4................Yes.......12\n"
            "\n"
            "\n"
            "SORT BY # OF PARTS\n"
            "# Parts   Part Name                  BFC Comp  Part #\n"
            "---------------------------------------------------------\n"
            "3.........Brick 2 x 4 with Pattern...No .......3001p11\n"
            "12........Brick 2 x 4................Yes.......3001\n");
  // The report ends with its last row and a CR LF: the last column gets no fill and there is no
  // trailing blank line.
  EXPECT_EQ(report.substr(report.size() - 6), "3001\r\n");
}

// With no parts every width is its heading's length + 3 (12, 9 and 10), so the rule is 10 + 12 + 9
// + 10 = 41 dashes.
TEST(ReportWriter, EmptyTableHasHeadingsAndRulesOnly) {
  EXPECT_EQ(Body(FormatReport(kHeader, {}, 0)),
            "Total parts: 0\n"
            "\n"
            "SORT BY NAME\n"
            "Part Name   BFC Comp  Part #   # Parts\n"
            "-----------------------------------------\n"
            "\n"
            "\n"
            "SORT BY PART #\n"
            "Part #   Part Name   BFC Comp  # Parts\n"
            "-----------------------------------------\n"
            "\n"
            "\n"
            "SORT BY # OF PARTS\n"
            "# Parts   Part Name   BFC Comp  Part #\n"
            "-----------------------------------------\n");
}

// For example, {10, 7, 1000000} gives 13 (10 > 9), 10 (7 > 6) and 10 (seven digits, the heading's
// length); eight digits give 11. The ".dat" added to the file name is not counted.
TEST(ReportWriter, WidthsFollowTheLongestTextAndTheHeadings) {
  struct Case {
    std::size_t description_length;
    std::size_t part_number_length;
    std::int64_t count;
    ColumnWidths widths;
  } cases[] = {
      {3, 1, 1, {12, 9, 10}},    {9, 6, 999999, {12, 9, 10}}, {10, 7, 1000000, {13, 10, 10}},
      {24, 7, 12, {27, 10, 10}}, {0, 0, 0, {12, 9, 10}},      {8, 5, 10000000, {12, 9, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description_length);
    const std::vector<PartRecord> parts = {
        {std::string(c.description_length, 'd'), true, std::string(c.part_number_length, 'p') + ".dat", c.count}};
    const ColumnWidths w = ComputeWidths(parts);
    EXPECT_EQ(w.description, c.widths.description);
    EXPECT_EQ(w.part_number, c.widths.part_number);
    EXPECT_EQ(w.count, c.widths.count);
  }
}

TEST(ReportWriter, WidthsCountCharactersNotBytes) {
  const std::vector<PartRecord> parts = {{"Brick «Café» Sign", true, "3010p20.dat", 1}};
  // "Brick «Café» Sign" is 17 characters but 20 bytes, so the width is 17 + 3 = 20, not 23.
  EXPECT_EQ(ComputeWidths(parts).description, 20u);
  const std::string report = FormatReport(kHeader, parts, 1);
  EXPECT_NE(report.find("Brick «Café» Sign...Yes.......3010p20...1\r\n"), std::string::npos);
}

TEST(ReportWriter, NameWithoutDotIsItsOwnPartNumber) {
  // A file name with no dot is used whole as the part number: "minifig" is 7 characters, width 10.
  const std::vector<PartRecord> parts = {{"Part #minifig", false, "minifig", 2}};
  const std::string body = Body(FormatReport(kHeader, parts, 2));
  EXPECT_NE(body.find("Part #minifig...No .......minifig...2\n"), std::string::npos);
  EXPECT_NE(body.find("minifig...Part #minifig...No .......2\n"), std::string::npos);
  EXPECT_NE(body.find("2.........Part #minifig...No .......minifig\n"), std::string::npos);
}

TEST(ReportWriter, SeparatorInsideAFieldKeepsTheColumns) {
  // The description holds ÿ, the character the SplitFields tests use as a delimiter; the row must
  // still show it inside one field, with 3 dots of fill after its 10 characters.
  const std::vector<PartRecord> parts = {{"Sign \xC3\xBF Dot", true, "sign.dat", 1}};
  const std::string body = Body(FormatReport(kHeader, parts, 1));
  EXPECT_NE(body.find("Sign ÿ Dot...Yes.......sign.....1\n"), std::string::npos) << body;
  EXPECT_NE(body.find("sign.....Sign ÿ Dot...Yes.......1\n"), std::string::npos) << body;
}

// A long report reaches its sink in pieces of about a megabyte, never whole,
// and the pieces make the same report.
TEST(ReportWriter, LongReportIsWrittenInPieces) {
  // Forty parts of about 100000 characters give about 12 MB of rows; with fewer than 1000 parts
  // all three sections go through the sink one after the other.
  std::vector<PartRecord> parts;
  for (int k = 0; k < 40; ++k)
    parts.push_back({std::string(100000 + k, static_cast<char>('a' + k % 26)), k % 2 == 0,
                     std::to_string(1000 + k) + ".dat", 40 - k});
  std::vector<std::size_t> sizes;
  std::string joined;
  WriteReport(kHeader, parts, 820, [&](std::string_view piece) {
    sizes.push_back(piece.size());
    joined.append(piece);
  });
  EXPECT_GT(sizes.size(), 5u);
  // A piece is handed on once it reaches 1 MiB after a row, so no piece should reach 2 MiB.
  EXPECT_LT(*std::max_element(sizes.begin(), sizes.end()), std::size_t{2} << 20);
  const std::string body = Body(joined);
  // Total line and blank line, three sections of title, headings, rule and 40 rows, and two blank
  // lines before each of the last two sections: 2 + 129 + 4 = 135.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2 + 3 * (3 + 40) + 4);
  const auto by_number = body.find("SORT BY PART #\n");
  const auto by_count = body.find("SORT BY # OF PARTS\n");
  ASSERT_LT(by_number, by_count);
  EXPECT_LT(body.find("\n1000....", by_number), body.find("\n1039....", by_number));
  // Count 1 is followed by 9 dots and count 40 by 8, since the count column is 10 wide.
  EXPECT_LT(body.find("\n1.......", by_count), body.find("\n40......", by_count));
}

}  // namespace
}  // namespace kelvanor
