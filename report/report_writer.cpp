#include "report_writer.h"

#include <algorithm>
#include <functional>
#include <future>

#include "report_rows.h"
#include "text.h"

namespace kelvanor {
namespace {

constexpr std::size_t kBfcWidth = 10;

// A column's width: 3 more than its longest text, and never less than 3 more
// than its heading.
std::size_t Width(std::size_t longest, std::size_t heading) { return std::max(longest, heading) + 3; }

class ReportText {
 public:
  void Line(std::string_view s = {}) { out_.append(s).append("\r\n"); }
  // A field followed by fill up to width characters; length is its own
  // length in characters when known.
  ReportText& Field(std::string_view s, std::size_t width, char fill, std::size_t length) {
    out_.append(s);
    if (length < width) out_.append(width - length, fill);
    return *this;
  }
  ReportText& Field(std::string_view s, std::size_t width, char fill) { return Field(s, width, fill, text::Length(s)); }
  ReportText& Last(std::string_view s) {
    out_.append(s).append("\r\n");
    return *this;
  }
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

ColumnWidths ComputeWidths(const std::vector<PartRecord>& parts) {
  std::size_t description = 0, part_number = 0, count = 0;
  for (const auto& p : parts) {
    description = std::max(description, text::Length(p.description));
    part_number = std::max(part_number, text::Length(StripExtension(p.file_name)));
    count = std::max(count, std::to_string(p.count).size());
  }
  return {Width(description, 9), Width(part_number, 6), Width(count, 7)};
}

std::string FormatReport(const ReportHeader& header, const std::vector<PartRecord>& parts, std::int64_t total_parts) {
  const ColumnWidths w = ComputeWidths(parts);
  // Each part's texts are measured once, not once for every section.
  std::vector<std::size_t> description_length(parts.size()), part_number_length(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    description_length[k] = text::Length(parts[k].description);
    part_number_length[k] = text::Length(StripExtension(parts[k].file_name));
  }
  // The three sorts are independent; for a long list two of them run on
  // threads of their own while the first is done here.
  const auto policy = parts.size() >= 1000 ? std::launch::async | std::launch::deferred : std::launch::deferred;
  auto by_number = std::async(policy, SortedRows, std::cref(parts), PartNumberRow);
  auto by_count = std::async(policy, SortedRows, std::cref(parts), CountRow);
  const std::vector<ReportRow> by_name = SortedRows(parts, NameRow);
  constexpr std::size_t kBfcLength = 3;
  const std::string rule(kBfcWidth + w.description + w.part_number + w.count, '-');
  ReportText out;
  // Three lines a part, each as wide as the rule (more for text that is not
  // ASCII), and a few more lines.
  out.Reserve(3 * (parts.size() + 4) * (rule.size() + 16) + 1024 + header.model_path.size());
  out.Line("Parts list for LDraw file " + header.model_path);
  out.Line("Generated at " + header.generated_at);
  out.Line(header.program);
  out.Line("Website: " + header.website);
  out.Line("Email: " + header.email);
  out.Line(std::string(39, '-'));
  out.Line("Total parts: " + std::to_string(total_parts));
  out.Line();

  out.Line("SORT BY NAME");
  out.Field("Part Name", w.description, ' ').Field("BFC Comp", kBfcWidth, ' ');
  out.Field("Part #", w.part_number, ' ').Last("# Parts");
  out.Line(rule);
  for (const auto& row : by_name) {
    out.Field(row.field(0), w.description, '.', description_length[row.part]);
    out.Field(row.field(1), kBfcWidth, '.', kBfcLength);
    out.Field(row.field(2), w.part_number, '.', part_number_length[row.part]).Last(row.field(3));
  }
  out.Line();
  out.Line();

  out.Line("SORT BY PART #");
  out.Field("Part #", w.part_number, ' ').Field("Part Name", w.description, ' ');
  out.Field("BFC Comp", kBfcWidth, ' ').Last("# Parts");
  out.Line(rule);
  for (const auto& row : by_number.get()) {
    out.Field(row.field(0), w.part_number, '.', part_number_length[row.part]);
    out.Field(row.field(1), w.description, '.', description_length[row.part]);
    out.Field(row.field(2), kBfcWidth, '.', kBfcLength).Last(row.field(3));
  }
  out.Line();
  out.Line();

  out.Line("SORT BY # OF PARTS");
  out.Field("# Parts", w.count, ' ').Field("Part Name", w.description, ' ');
  out.Field("BFC Comp", kBfcWidth, ' ').Last("Part #");
  out.Line(rule);
  for (const auto& row : by_count.get()) {
    // The padded count is printed without its leading zeros.
    const std::string count = std::to_string(parts[row.part].count);
    out.Field(count, w.count, '.', count.size()).Field(row.field(1), w.description, '.', description_length[row.part]);
    out.Field(row.field(2), kBfcWidth, '.', kBfcLength).Last(row.field(3));
  }
  return out.Take();
}

}  // namespace kelvanor
