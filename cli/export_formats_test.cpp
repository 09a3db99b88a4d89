/*
 * Checks the text formatters on small fixed inputs: CSV fields are quoted only when they hold a
 * comma or a line break, and an empty table gives a JSON object with an empty parts array.
 */
#include "export_formats.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

TEST(ExportFormats, CsvQuotesOnlyWhereNeeded) {
  const std::vector<PartRecord> parts = {{"Line\nBreak", true, "b.dat", 1}, {"Plain", false, "a,1.dat", 2}};
  EXPECT_EQ(FormatCsv(parts), "part,description,bfc,count\r\n\"a,1\",Plain,No,2\r\nb,\"Line\nBreak\",Yes,1\r\n");
}

TEST(ExportFormats, JsonOfAnEmptyTable) {
  EXPECT_EQ(FormatJson("m.ldr", {}, 0), "{\n  \"model\": \"m.ldr\",\n  \"total\": 0,\n  \"parts\": []\n}\n");
}

}  // namespace
}  // namespace kelvanor
