#include "report_rows.h"

#include <cstdio>

#include "quick_sort.h"

namespace kelvanor {

std::string_view BfcText(bool bfc) { return bfc ? "Yes" : "No "; }

std::string PaddedCount(std::int64_t count) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%09lld", static_cast<long long>(count));
  return buffer;
}

namespace {

// A row's four fields, in the section's column order. count_text holds the
// count's digits (padded for the count section).
std::array<std::string_view, 4> FieldsOf(const PartRecord& p, Section section, std::string& count_text) {
  const std::string_view number = StripExtension(p.file_name);
  switch (section) {
    case Section::kByName:
      count_text = std::to_string(p.count);
      return {p.description, BfcText(p.bfc), number, count_text};
    case Section::kByPartNumber:
      count_text = std::to_string(p.count);
      return {number, p.description, BfcText(p.bfc), count_text};
    case Section::kByCount:
      break;
  }
  count_text = PaddedCount(p.count);
  return {count_text, p.description, BfcText(p.bfc), number};
}

}  // namespace

SectionRows::SectionRows(const std::vector<PartRecord>& parts, Section section) {
  // One buffer for all texts, sized first so that views into it stay valid.
  std::string count;
  std::size_t size = 0;
  for (const PartRecord& p : parts)
    for (const std::string_view field : FieldsOf(p, section, count)) size += field.size() + kFieldSeparator.size();
  chars_.reserve(size);
  std::vector<ReportRow> rows(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    ReportRow& row = rows[k];
    const auto fields = FieldsOf(parts[k], section, count);
    const std::size_t start = chars_.size();
    for (std::size_t f = 0; f < 4; ++f) {
      if (f > 0) chars_.insert(chars_.end(), kFieldSeparator.begin(), kFieldSeparator.end());
      row.starts[f] = static_cast<std::uint32_t>(chars_.size() - start);
      row.sizes[f] = static_cast<std::uint32_t>(fields[f].size());
      chars_.insert(chars_.end(), fields[f].begin(), fields[f].end());
    }
    row.text = std::string_view(chars_.data() + start, chars_.size() - start);
    row.part = k;
  }
  // Sort row numbers rather than rows: the same order, without moving rows.
  // A row's first eight bytes as one number decide most comparisons without
  // fetching its text.
  std::vector<std::uint32_t> order(rows.size());
  std::vector<std::uint64_t> heads(rows.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    order[k] = k;
    for (std::size_t b = 0; b < 8; ++b) {
      const auto byte = b < rows[k].text.size() ? static_cast<unsigned char>(rows[k].text[b]) : 0;
      heads[k] = heads[k] << 8 | byte;
    }
  }
  PivotSource random;
  QuickSort(
      order, 0, static_cast<std::ptrdiff_t>(order.size()) - 1,
      [&](std::uint32_t a, std::uint32_t b) {
        return heads[a] != heads[b] ? heads[a] < heads[b] : rows[a].text < rows[b].text;
      },
      random);
  rows_.reserve(rows.size());
  for (const std::uint32_t k : order) rows_.push_back(rows[k]);
}

}  // namespace kelvanor
