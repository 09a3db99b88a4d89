#include "report_rows.h"

#include <cstdio>

#include "quick_sort.h"

namespace kelvanor {
namespace {

ReportRow Row(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  ReportRow row;
  row.text.reserve(a.size() + b.size() + c.size() + d.size() + 3 * kFieldSeparator.size());
  const std::string_view fields[] = {a, b, c, d};
  for (std::size_t k = 0; k < 4; ++k) {
    if (k > 0) row.text.append(kFieldSeparator);
    row.starts[k] = static_cast<std::uint32_t>(row.text.size());
    row.sizes[k] = static_cast<std::uint32_t>(fields[k].size());
    row.text.append(fields[k]);
  }
  return row;
}

}  // namespace

std::string_view BfcText(bool bfc) { return bfc ? "Yes" : "No "; }

std::string PaddedCount(std::int64_t count) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%09lld", static_cast<long long>(count));
  return buffer;
}

ReportRow NameRow(const PartRecord& p) {
  return Row(p.description, BfcText(p.bfc), StripExtension(p.file_name), std::to_string(p.count));
}

ReportRow PartNumberRow(const PartRecord& p) {
  return Row(StripExtension(p.file_name), p.description, BfcText(p.bfc), std::to_string(p.count));
}

ReportRow CountRow(const PartRecord& p) {
  return Row(PaddedCount(p.count), p.description, BfcText(p.bfc), StripExtension(p.file_name));
}

std::vector<ReportRow> SortedRows(const std::vector<PartRecord>& parts, ReportRow (*make)(const PartRecord&)) {
  std::vector<ReportRow> rows;
  rows.reserve(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    rows.push_back(make(parts[k]));
    rows.back().part = k;
  }
  // Sort row numbers rather than rows: the same order, without moving strings.
  std::vector<std::uint32_t> order(rows.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  PivotSource random;
  QuickSort(
      order, 0, static_cast<std::ptrdiff_t>(order.size()) - 1,
      [&rows](std::uint32_t a, std::uint32_t b) { return rows[a].text < rows[b].text; }, random);
  std::vector<ReportRow> sorted;
  sorted.reserve(rows.size());
  for (const std::uint32_t k : order) sorted.push_back(std::move(rows[k]));
  return sorted;
}

}  // namespace kelvanor
