/*
 * Turns a buying list into CSV or JSON text, and builds a one-line summary of files not found.
 * Both writers walk the parts in part-number order through ByPartNumber and each part's colours
 * through ByCode. They share one ColourTexts cache, so each colour's code and definition are
 * looked up once per call. Output goes to the sink in pieces: CSV whenever the buffer reaches 64
 * KiB after a part and once at the end, JSON one part or missing file at a time.
 */
#include "export_formats.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "report_rows.h"

namespace kelvanor {
namespace {

// The parts in the report's part-number order.
std::vector<const PartRecord*> ByPartNumber(const std::vector<PartRecord>& parts) {
  std::vector<const PartRecord*> out;
  out.reserve(parts.size());
  // SectionRows does the ordering; each row's part is an index into parts, so the returned
  // pointers stay valid only while parts is neither resized nor destroyed.
  const SectionRows sorted(parts, Section::kByPartNumber);
  for (const auto& row : sorted.rows()) out.push_back(&parts[row.part]);
  return out;
}

// What a colour shows, worked out once per colour of a list.
struct ColourText {
  // code is the colour's text from ColourCodes; definition is empty when the colour table has no
  // entry, which the writers show as an empty name or null.
  std::string code;
  std::optional<ColourDefinition> definition;
};
// Caches one ColourText per colour for a single writer call; it keeps a reference to data, whose
// codes and colours must be set because they are dereferenced on the first use of each colour.
class ColourTexts {
 public:
  explicit ColourTexts(const BuyingListData& data) : data_(data) {}
  const ColourText& operator[](ColourId colour) {
    // try_emplace inserts a default entry only on the first lookup, so the two table lookups run
    // once per colour; returned references stay valid after later insertions because unordered_map
    // does not move its elements on rehash.
    auto [it, added] = texts_.try_emplace(colour);
    if (added) it->second = {data_.codes->Text(colour), data_.colours->Find(*data_.codes, colour)};
    return it->second;
  }

 private:
  const BuyingListData& data_;
  std::unordered_map<ColourId, ColourText> texts_;
};

// A part's colours by code: numbers by value first, then the others by text.
std::vector<ColourCount> ByCode(const PartRecord& part, ColourTexts& texts) {
  // Sorts a copy and leaves part.colours in its stored order. Example: colours 16, 4 and a
  // non-decimal one come out as 4, 16, then the non-decimal one, whatever its text.
  std::vector<ColourCount> colours = part.colours;
  std::sort(colours.begin(), colours.end(), [&](const ColourCount& a, const ColourCount& b) {
    const bool a_number = ColourCodes::IsDecimal(a.colour), b_number = ColourCodes::IsDecimal(b.colour);
    // In a mixed pair the decimal one sorts first.
    if (a_number != b_number) return a_number;
    return a_number ? a.colour < b.colour : texts[a.colour].code < texts[b.colour].code;
  });
  return colours;
}

// A field quoted where it needs to be, then sep.
void AppendCsvField(std::string& out, std::string_view s, char sep) {
  // Only a comma, double quote, CR or LF forces quotes; a field with leading spaces or a semicolon
  // is written bare.
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(s);
  } else {
    out += '"';
    for (char c : s) {
      // Each quote is doubled inside the quoted field, so a"b becomes "a""b".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  // The separator follows every field, so a caller writes the last column itself; WriteCsv appends
  // count and bfc directly because neither can need quoting.
  out += sep;
}

// Text from files may hold bytes that were never valid UTF-8 before
// decoding; replace anything the encoder rejects rather than fail.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
  // Non-ASCII text stays as raw UTF-8 because ensure_ascii is false; the replace handler swaps
  // invalid byte sequences for U+FFFD instead of throwing.
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value dumped with two more spaces before each of its lines but the first.
std::string Indented(const nlohmann::ordered_json& json, std::size_t depth) {
  std::string text = Dump(json, 2);
  const std::string pad(depth, ' ');
  // Puts depth spaces after each newline and leaves the first line bare for the caller's own
  // prefix. Example: {"a":1} dumps as three lines, and with depth 4 the key line gets six spaces
  // and the closing brace four.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    text.insert(at + 1, pad);
  return text;
}

}  // namespace

void WriteCsv(const BuyingListData& data, const TextSink& sink) {
  ColourTexts texts(data);
  // Every line ends in CR LF; the header is written even when there are no parts.
  std::string out = "part,description,colour_code,colour,count,bfc\r\n";
  for (const PartRecord* p : ByPartNumber(data.parts)) {
    for (const ColourCount& colour : ByCode(*p, texts)) {
      const ColourText& text = texts[colour.colour];
      AppendCsvField(out, StripExtension(p->file_name), ',');
      AppendCsvField(out, p->description, ',');
      AppendCsvField(out, text.code, ',');
      // A colour with no definition gives an empty field, as in 3001,...,16,,2,Yes.
      AppendCsvField(out, text.definition ? std::string_view(text.definition->name) : std::string_view(), ',');
      out.append(std::to_string(colour.count)).append(p->bfc ? ",Yes\r\n" : ",No\r\n");
    }
    // Flushing only between parts keeps the buffer near 64 KiB plus one part's rows; the final
    // sink call may pass an empty string.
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
  // ordered_json keeps insertion order, so "total" is the last member and the dump ends in "\n}",
  // which the resize below cuts off to leave the object open for the parts array.
  std::string text = Dump(head, 2);
  text.resize(text.size() - 2);  // the closing "\n}"
  text += ",\n  \"parts\": [";
  sink(text);
  ColourTexts texts(data);
  bool first = true;
  for (const PartRecord* p : ByPartNumber(data.parts)) {
    nlohmann::ordered_json colours = nlohmann::ordered_json::array();
    for (const ColourCount& colour : ByCode(*p, texts)) {
      const ColourText& shown = texts[colour.colour];
      colours.push_back({{"code", shown.code},
                         {"name", shown.definition ? nlohmann::ordered_json(shown.definition->name) : nullptr},
                         {"rgb", shown.definition ? nlohmann::ordered_json(shown.definition->value) : nullptr},
                         {"count", colour.count}});
    }
    const nlohmann::ordered_json part = {{"part", std::string(StripExtension(p->file_name))},
                                         {"file", p->file_name},
                                         {"description", p->description},
                                         {"bfc", p->bfc},
                                         {"count", p->count},
                                         {"colours", std::move(colours)}};
    // Each element is dumped on its own and indented by 4 so it sits inside the array; a comma
    // goes before every element but the first.
    sink((first ? "\n    " : ",\n    ") + Indented(part, 4));
    first = false;
  }
  // If first is still true no part was written and the array stays on one line. An empty list ends
  // as "parts": [],\n  "not_found": []\n}\n.
  sink(first ? "],\n  \"not_found\": [" : "\n  ],\n  \"not_found\": [");
  first = true;
  for (const ModelScan::NotFound& missing : data.not_found) {
    const nlohmann::ordered_json entry = {{"file", missing.name}, {"count", missing.count}};
    sink((first ? "\n    " : ",\n    ") + Indented(entry, 4));
    first = false;
  }
  sink(first ? "]\n}\n" : "\n  ]\n}\n");
}

std::string NotFoundSummary(const ModelScan::NotFoundFiles& not_found) {
  // With no files the result is an empty string.
  if (not_found.files == 0) return {};
  const auto counted = [](std::int64_t n, const char* what) {
    // Adds "s" unless n is 1: 1 reference, 0 files, 3 references.
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string text = counted(not_found.references, "reference") + " to " +
                     counted(static_cast<std::int64_t>(not_found.files), "file") + " not found: ";
  // At most kNotFoundNamed names are shown; first may hold fewer than files, and the remainder is
  // counted at the end.
  const std::size_t named = std::min(not_found.first.size(), kNotFoundNamed);
  // The unsigned char cast below keeps bytes 0x80 and above, such as UTF-8 sequences, unchanged;
  // compared as a signed char they would be negative and would turn into '?'.
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    // Names come from models: control characters would reach the terminal.
    for (const char c : not_found.first[k].name) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    text.append(" (").append(std::to_string(not_found.first[k].count)).append(")");
  }
  // Example: 13 files with 10 named adds " and 3 more".
  if (not_found.files > named) text += " and " + std::to_string(not_found.files - named) + " more";
  return text;
}

}  // namespace kelvanor
