/*
 * Turns a buying list into CSV and JSON text handed to a sink in pieces, and builds the rows that
 * both formats and the HTML page share. BuyingListRows puts parts in the report's part-number
 * order through SectionRows, sorts each part's colours with ColourBefore, and looks each colour's
 * text up once. WriteJson also adds each part's BrickLink item and each colour's BrickLink colour
 * through BricklinkMap. NotFoundSummary makes the one-line warning about referenced files that
 * were not found.
 */
#include "export_formats.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "bricklink.h"
#include "report_rows.h"

namespace kelvanor {
namespace {

// The parts in the report's part-number order.
std::vector<const PartRecord*> ByPartNumber(const std::vector<PartRecord>& parts) {
  // SectionRows gives indices into parts, so the pointers returned point into the caller's vector,
  // and that vector must not change while they are in use.
  std::vector<const PartRecord*> out;
  out.reserve(parts.size());
  const SectionRows sorted(parts, Section::kByPartNumber);
  for (const auto& row : sorted.rows()) out.push_back(&parts[row.part]);
  return out;
}

// A field quoted where it needs to be, then sep.
void AppendCsvField(std::string& out, std::string_view s, char sep) {
  // A plain loop: find_first_of with a set of characters costs a call per character.
  const bool plain =
      std::none_of(s.begin(), s.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  // A field is quoted only when it holds a comma, a quote, CR or LF; inside quotes each quote is
  // doubled, so a"b is written as "a""b".
  if (plain) {
    out.append(s);
  } else {
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  // The separator follows every field, the last included; WriteCsv writes the count itself and
  // then ",Yes\r\n" or ",No\r\n", so rows do not end in a stray comma.
  out += sep;
}

// Text from files may hold bytes that were never valid UTF-8 before
// decoding; replace anything the encoder rejects rather than fail.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
  // ensure_ascii false keeps UTF-8 as it is, and the replace handler writes U+FFFD for invalid
  // bytes where the library would otherwise throw.
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value dumped with two more spaces before each of its lines but the first.
std::string Indented(const nlohmann::ordered_json& json, std::size_t depth) {
  std::string text = Dump(json, 2);
  // The pad goes after each newline, so every line but the first moves right; with depth 4, "{\n
  // \"a\": 1\n}" becomes "{\n      \"a\": 1\n    }", which fits inside the hand-written "parts"
  // array.
  const std::string pad(depth, ' ');
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    text.insert(at + 1, pad);
  return text;
}

}  // namespace

// Test order: 4, 1073741823, 12345678901, 99999999999, 100000000000, Chrome. Decimal codes come
// first by value, and codes too large for a ColourId are compared by length and then by text.
// Every other code follows, ordered by its text.
bool ColourBefore(ColourId a, const ColourText& a_text, ColourId b, const ColourText& b_text) {
  // A decimal code too large to be kept as a number is still one, written
  // without leading zeros: the longer, the larger.
  const auto number = [](ColourId id, const std::string& code) {
    return ColourCodes::IsDecimal(id) || ColourCodes::IsLargeDecimal(code);
  };
  const bool a_number = number(a, a_text.code), b_number = number(b, b_text.code);
  // A number comes before any code that is not one.
  if (a_number != b_number) return a_number;
  if (!a_number) return a_text.code < b_text.code;
  // When both codes fit in a ColourId, their values decide; otherwise one of them is given only as
  // text, and because the text has no leading zeros, the shorter text is the smaller number.
  if (ColourCodes::IsDecimal(a) && ColourCodes::IsDecimal(b)) return a < b;
  if (a_text.code.size() != b_text.code.size()) return a_text.code.size() < b_text.code.size();
  return a_text.code < b_text.code;
}

// texts_ holds each colour's code text and definition once; rows keep pointers to its values,
// which stay valid as the unordered_map grows because its elements are nodes.
BuyingListRows::BuyingListRows(const BuyingListData& data) {
  const auto text = [&](ColourId colour) {
    auto [it, added] = texts_.try_emplace(colour);
    if (added) it->second = {data.codes->Text(colour), data.colours->Find(*data.codes, colour)};
    return &it->second;
  };
  for (const PartRecord* p : ByPartNumber(data.parts)) {
    const std::size_t first = rows_.size();
    for (const ColourCount& colour : p->colours) rows_.push_back({p, colour.colour, colour.count, text(colour.colour)});
    // Only the rows just added for this part are sorted, so the rows stay grouped by part in
    // part-number order.
    std::sort(rows_.begin() + static_cast<std::ptrdiff_t>(first), rows_.end(),
              [](const BuyingListRow& a, const BuyingListRow& b) {
                return ColourBefore(a.colour, *a.text, b.colour, *b.text);
              });
  }
}

void WriteCsv(const BuyingListData& data, const TextSink& sink) {
  std::string out = "part,description,colour_code,colour,count,bfc\r\n";
  const BuyingListRows list(data);
  // A part's rows share its fields and a colour's rows share theirs: each
  // is made once.
  const PartRecord* part = nullptr;
  std::string part_fields;
  // A colour's two fields are keyed by the row's ColourText pointer, which is unique per colour
  // id, so the code and name are formatted once per colour.
  std::unordered_map<const ColourText*, std::string> colour_fields;
  for (const BuyingListRow& row : list.rows()) {
    if (row.part != part) {
      part = row.part;
      part_fields.clear();
      AppendCsvField(part_fields, StripExtension(part->file_name), ',');
      AppendCsvField(part_fields, part->description, ',');
    }
    auto [colour, added] = colour_fields.try_emplace(row.text);
    if (added) {
      AppendCsvField(colour->second, row.text->code, ',');
      // A colour that LDConfig.ldr does not define gets an empty name field, as in the row
      // "999,,2".
      AppendCsvField(colour->second,
                     row.text->definition ? std::string_view(row.text->definition->name) : std::string_view(), ',');
    }
    // 24 characters hold any int64 in decimal, which needs at most 20 with the sign.
    char count[24];
    const auto [count_end, error] = std::to_chars(count, count + sizeof count, row.count);
    out.append(part_fields).append(colour->second).append(count, count_end).append(part->bfc ? ",Yes\r\n" : ",No\r\n");
    // Written out every 64 KiB, so a long list never sits in memory whole; the last sink call also
    // sends the header when there are no rows.
    if (out.size() >= 64 * 1024) {
      sink(out);
      out.clear();
    }
  }
  sink(out);
}

void WriteJson(const BuyingListData& data, const TextSink& sink) {
  // Written part by part and file by file: a list may be long.
  nlohmann::ordered_json head = {{"model", data.model_path}, {"total", data.total}};
  std::string text = Dump(head, 2);
  // The two-key head dumps as "{\n  \"model\": ...,\n  \"total\": N\n}", so cutting two characters
  // leaves it open for the "parts" key to be appended by hand.
  text.resize(text.size() - 2);  // the closing "\n}"
  text += ",\n  \"parts\": [";
  sink(text);
  bool first = true;
  const BuyingListRows list(data);
  const BricklinkMap bricklink(*data.codes, *data.colours);
  const std::vector<BuyingListRow>& rows = list.rows();
  // r moves forward only in the inner loop, which takes every row of one part; that works because
  // BuyingListRows keeps a part's rows next to each other.
  for (std::size_t r = 0; r < rows.size();) {
    const PartRecord* p = rows[r].part;
    nlohmann::ordered_json colours = nlohmann::ordered_json::array();
    for (; r < rows.size() && rows[r].part == p; ++r) {
      const ColourText& shown = *rows[r].text;
      const std::optional<int> bricklink_colour = bricklink.ColourOf(rows[r].colour);
      colours.push_back({{"code", shown.code},
                         {"name", shown.definition ? nlohmann::ordered_json(shown.definition->name) : nullptr},
                         {"rgb", shown.definition ? nlohmann::ordered_json(shown.definition->value) : nullptr},
                         {"bricklink_colour", bricklink_colour ? nlohmann::ordered_json(*bricklink_colour) : nullptr},
                         {"count", rows[r].count}});
    }
    const nlohmann::ordered_json part = {{"part", std::string(StripExtension(p->file_name))},
                                         {"file", p->file_name},
                                         {"bricklink_item", bricklink.ItemOf(*p).id},
                                         {"description", p->description},
                                         {"bfc", p->bfc},
                                         {"count", p->count},
                                         {"colours", std::move(colours)}};
    // Only the first element goes without a leading comma; each part is indented four spaces to
    // sit inside the array.
    sink((first ? "\n    " : ",\n    ") + Indented(part, 4));
    first = false;
  }
  // When there are no parts, nothing was written after "[", so the array closes as "[]" on the
  // same line, as the empty-list test expects.
  sink(first ? "],\n  \"not_found\": [" : "\n  ],\n  \"not_found\": [");
  first = true;
  for (const ModelScan::NotFound& missing : data.not_found) {
    const nlohmann::ordered_json entry = {{"file", missing.name}, {"count", missing.count}};
    sink((first ? "\n    " : ",\n    ") + Indented(entry, 4));
    first = false;
  }
  sink(first ? "]\n}\n" : "\n  ]\n}\n");
}

// Nothing is said when no file was missing: the empty string means no warning.
std::string NotFoundSummary(const ModelScan::NotFoundFiles& not_found) {
  if (not_found.files == 0) return {};
  const auto counted = [](std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string text = counted(not_found.references, "reference") + " to " +
                     counted(static_cast<std::int64_t>(not_found.files), "file") + " not found: ";
  // At most kNotFoundNamed names are listed, and fewer when first holds fewer.
  const std::size_t named = std::min(not_found.first.size(), kNotFoundNamed);
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    // Names come from models: control characters would reach the terminal.
    for (const char c : not_found.first[k].name) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    text.append(" (").append(std::to_string(not_found.first[k].count)).append(")");
  }
  // The rest is counted from files, not from first: with 12 files and 10 named, the text ends in
  // "and 2 more".
  if (not_found.files > named) text += " and " + std::to_string(not_found.files - named) + " more";
  return text;
}

}  // namespace kelvanor
