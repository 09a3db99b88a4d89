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

SectionRows::SectionRows(const std::vector<PartRecord>& parts, Section section) {
  // The fields of every row, one after another.
  std::vector<std::array<std::string_view, 4>> fields(parts.size());
  std::vector<std::string> counts(parts.size());
  std::size_t size = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const PartRecord& p = parts[k];
    const std::string_view number = StripExtension(p.file_name);
    switch (section) {
      case Section::kByName:
        counts[k] = std::to_string(p.count);
        fields[k] = {p.description, BfcText(p.bfc), number, counts[k]};
        break;
      case Section::kByPartNumber:
        counts[k] = std::to_string(p.count);
        fields[k] = {number, p.description, BfcText(p.bfc), counts[k]};
        break;
      case Section::kByCount:
        counts[k] = PaddedCount(p.count);
        fields[k] = {counts[k], p.description, BfcText(p.bfc), number};
        break;
    }
    for (const std::string_view field : fields[k]) size += field.size() + kFieldSeparator.size();
  }
  // One buffer for all texts, sized first so that views into it stay valid.
  chars_.reserve(size);
  rows_.resize(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    ReportRow& row = rows_[k];
    const std::size_t start = chars_.size();
    for (std::size_t f = 0; f < 4; ++f) {
      if (f > 0) chars_.insert(chars_.end(), kFieldSeparator.begin(), kFieldSeparator.end());
      row.starts[f] = static_cast<std::uint32_t>(chars_.size() - start);
      row.sizes[f] = static_cast<std::uint32_t>(fields[k][f].size());
      chars_.insert(chars_.end(), fields[k][f].begin(), fields[k][f].end());
    }
    row.text = std::string_view(chars_.data() + start, chars_.size() - start);
    row.part = k;
  }
  // Sort row numbers rather than rows: the same order, without moving rows.
  std::vector<std::uint32_t> order(rows_.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  PivotSource random;
  QuickSort(
      order, 0, static_cast<std::ptrdiff_t>(order.size()) - 1,
      [this](std::uint32_t a, std::uint32_t b) { return rows_[a].text < rows_[b].text; }, random);
  std::vector<ReportRow> sorted;
  sorted.reserve(rows_.size());
  for (const std::uint32_t k : order) sorted.push_back(rows_[k]);
  rows_ = std::move(sorted);
}

}  // namespace kelvanor
