#include "report_writer.h"

#include <algorithm>
#include <array>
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

// Each part's texts measured once, not once for every section.
struct TextLengths {
  explicit TextLengths(const std::vector<PartRecord>& parts) : description(parts.size()), part_number(parts.size()) {
    for (std::size_t k = 0; k < parts.size(); ++k) {
      description[k] = text::Length(parts[k].description);
      part_number[k] = text::Length(StripExtension(parts[k].file_name));
    }
  }
  std::vector<std::size_t> description, part_number;
};

ColumnWidths WidthsOf(const std::vector<PartRecord>& parts, const TextLengths& length) {
  std::size_t description = 0, part_number = 0, count = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    description = std::max(description, length.description[k]);
    part_number = std::max(part_number, length.part_number[k]);
    count = std::max(count, std::to_string(parts[k].count).size());
  }
  return {Width(description, 9), Width(part_number, 6), Width(count, 7)};
}

// Report text, handed to a sink whenever a good piece has gathered (or
// kept whole when there is none).
class ReportText {
 public:
  explicit ReportText(const TextSink* sink = nullptr) : sink_(sink) {}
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
  void Reserve(std::size_t bytes) { out_.reserve(sink_ != nullptr ? std::min(bytes, kPiece + kPiece / 4) : bytes); }
  /// Hands what has gathered to the sink once it is a good piece.
  void Flush(bool always = false) {
    if (sink_ == nullptr || out_.empty() || (!always && out_.size() < kPiece)) return;
    (*sink_)(out_);
    out_.clear();
  }
  std::string Take() { return std::move(out_); }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  const TextSink* sink_;
  std::string out_;
};

}  // namespace

ColumnWidths ComputeWidths(const std::vector<PartRecord>& parts) { return WidthsOf(parts, TextLengths(parts)); }

namespace {

enum class Column { kDescription, kBfc, kPartNumber, kCount };

struct Layout {
  const char* title;
  std::array<Column, 4> columns;
};

// The sections' titles and columns, in the order of their rows' fields.
Layout LayoutOf(Section section) {
  switch (section) {
    case Section::kByName:
      return {"SORT BY NAME", {Column::kDescription, Column::kBfc, Column::kPartNumber, Column::kCount}};
    case Section::kByPartNumber:
      return {"SORT BY PART #", {Column::kPartNumber, Column::kDescription, Column::kBfc, Column::kCount}};
    case Section::kByCount:
      break;
  }
  return {"SORT BY # OF PARTS", {Column::kCount, Column::kDescription, Column::kBfc, Column::kPartNumber}};
}

const char* HeadingOf(Column column) {
  switch (column) {
    case Column::kDescription:
      return "Part Name";
    case Column::kBfc:
      return "BFC Comp";
    case Column::kPartNumber:
      return "Part #";
    case Column::kCount:
      break;
  }
  return "# Parts";
}

// A section: its title, column headings, rule and rows. The last column is
// not filled up to its width.
void WriteSection(const std::vector<PartRecord>& parts, Section section, const ColumnWidths& w,
                  const TextLengths& length, const std::string& rule, ReportText& out) {
  const Layout layout = LayoutOf(section);
  const auto width = [&](Column column) {
    switch (column) {
      case Column::kDescription:
        return w.description;
      case Column::kBfc:
        return kBfcWidth;
      case Column::kPartNumber:
        return w.part_number;
      case Column::kCount:
        break;
    }
    return w.count;
  };
  const SectionRows sorted(parts, section);
  // Rows as wide as the rule, more for text that is not ASCII.
  out.Reserve((parts.size() + 3) * (rule.size() + 16));
  out.Line(layout.title);
  for (std::size_t k = 0; k < 3; ++k) out.Field(HeadingOf(layout.columns[k]), width(layout.columns[k]), ' ');
  out.Last(HeadingOf(layout.columns[3]));
  out.Line(rule);
  for (const auto& row : sorted.rows()) {
    // A count is printed without the leading zeros it is sorted with.
    const std::string count = std::to_string(parts[row.part].count);
    for (std::size_t k = 0; k < 4; ++k) {
      const Column column = layout.columns[k];
      const std::string_view text = column == Column::kCount ? std::string_view(count) : row.field(k);
      if (k == 3) {
        out.Last(text);
        out.Flush();
        break;
      }
      std::size_t characters = text.size();  // the BFC and count texts are ASCII
      if (column == Column::kDescription) characters = length.description[row.part];
      if (column == Column::kPartNumber) characters = length.part_number[row.part];
      out.Field(text, width(column), '.', characters);
    }
  }
}

std::string SectionText(const std::vector<PartRecord>& parts, Section section, const ColumnWidths& w,
                        const TextLengths& length, const std::string& rule) {
  ReportText out;
  WriteSection(parts, section, w, length, rule, out);
  return out.Take();
}

}  // namespace

void WriteReport(const ReportHeader& header, const std::vector<PartRecord>& parts, std::int64_t total_parts,
                 const TextSink& sink) {
  const TextLengths length(parts);
  const ColumnWidths w = WidthsOf(parts, length);
  const std::string rule(kBfcWidth + w.description + w.part_number + w.count, '-');
  // The sections are independent: for a long list two of them are sorted
  // and written on threads of their own while the first is done here. A
  // report too large to hold three times over is written one section after
  // the other, piece by piece.
  constexpr std::size_t kHeldAtMost = std::size_t{32} << 20;
  const bool side_by_side = parts.size() >= 1000 && parts.size() * (rule.size() + 16) < kHeldAtMost;
  const Section rest[] = {Section::kByPartNumber, Section::kByCount};
  std::future<std::string> later[2];
  if (side_by_side) {
    for (int k = 0; k < 2; ++k) {
      later[k] = std::async(std::launch::async | std::launch::deferred,
                            [&, k] { return SectionText(parts, rest[k], w, length, rule); });
    }
  }

  ReportText out(&sink);
  out.Line("Parts list for LDraw file " + header.model_path);
  out.Line("Generated at " + header.generated_at);
  out.Line(header.program);
  out.Line("Website: " + header.website);
  out.Line("Email: " + header.email);
  out.Line(std::string(39, '-'));
  out.Line("Total parts: " + std::to_string(total_parts));
  out.Line();
  WriteSection(parts, Section::kByName, w, length, rule, out);
  for (int k = 0; k < 2; ++k) {
    out.Line();
    out.Line();
    if (side_by_side) {
      out.Flush(true);
      sink(later[k].get());
    } else {
      WriteSection(parts, rest[k], w, length, rule, out);
    }
  }
  out.Flush(true);
}

std::string FormatReport(const ReportHeader& header, const std::vector<PartRecord>& parts, std::int64_t total_parts) {
  std::string text;
  WriteReport(header, parts, total_parts, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace kelvanor
