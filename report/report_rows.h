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
  std::string_view text;
  std::array<std::uint32_t, 4> starts{};
  std::array<std::uint32_t, 4> sizes{};
  std::size_t part = 0;  ///< index of the part in the table

  std::string_view field(std::size_t k) const { return text.substr(starts[k], sizes[k]); }
};

/// The three sections, and so the fields of their rows in column order.
enum class Section {
  kByName,        ///< description, BFC, part number, count
  kByPartNumber,  ///< part number, description, BFC, count
  kByCount,       ///< count padded to 9 digits, description, BFC, part number
};

/// Every part's row for a section, sorted by the row texts. The texts are
/// kept in one buffer of the object's own, which a move does not relocate.
class SectionRows {
 public:
  SectionRows(const std::vector<PartRecord>& parts, Section section);
  SectionRows(const SectionRows&) = delete;
  SectionRows& operator=(const SectionRows&) = delete;
  SectionRows(SectionRows&&) = default;

  const std::vector<ReportRow>& rows() const { return rows_; }

 private:
  std::vector<char> chars_;
  std::vector<ReportRow> rows_;
};

/// "Yes" or "No " (three characters either way).
std::string_view BfcText(bool bfc);

/// The count with leading zeros to nine digits.
std::string PaddedCount(std::int64_t count);

}  // namespace kelvanor
