#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "part_table.h"

namespace kelvanor {

/// Joins a row's fields; U+00FF sorts above ASCII and Latin-1, so a field
/// that is a prefix of another sorts after it.
inline constexpr std::string_view kFieldSeparator = "\xC3\xBF";

/// One part's line in a section: the text its four fields make joined by
/// the separator, which decides the order, and where each field lies in it
/// (so a field that holds the separator itself is still taken whole).
struct ReportRow {
  std::string text;
  std::array<std::uint32_t, 4> starts{};
  std::array<std::uint32_t, 4> sizes{};
  std::size_t part = 0;  ///< index of the part in the table

  std::string_view field(std::size_t k) const { return std::string_view(text).substr(starts[k], sizes[k]); }
};

/// Rows for the three sections, fields in the order of the section's columns.
ReportRow NameRow(const PartRecord& part);        ///< description, BFC, part number, count
ReportRow PartNumberRow(const PartRecord& part);  ///< part number, description, BFC, count
ReportRow CountRow(const PartRecord& part);       ///< count padded to 9 digits, description, BFC, part number

/// "Yes" or "No " (three characters either way).
std::string_view BfcText(bool bfc);

/// The count with leading zeros to nine digits.
std::string PaddedCount(std::int64_t count);

/// Builds every part's row with make and sorts the rows by their text.
std::vector<ReportRow> SortedRows(const std::vector<PartRecord>& parts, ReportRow (*make)(const PartRecord&));

}  // namespace kelvanor
