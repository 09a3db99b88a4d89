#include "export_formats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "report_rows.h"

namespace kelvanor {
namespace {

// The parts in the report's part-number order.
std::vector<const PartRecord*> ByPartNumber(const std::vector<PartRecord>& parts) {
  std::vector<const PartRecord*> out;
  out.reserve(parts.size());
  const SectionRows sorted(parts, Section::kByPartNumber);
  for (const auto& row : sorted.rows()) out.push_back(&parts[row.part]);
  return out;
}

// A part's colours by code: numbers by value first, then the others by text.
std::vector<ColourCount> ByCode(const PartRecord& part, const ColourCodes& codes) {
  std::vector<ColourCount> colours = part.colours;
  std::sort(colours.begin(), colours.end(), [&](const ColourCount& a, const ColourCount& b) {
    const bool a_number = ColourCodes::IsDecimal(a.colour), b_number = ColourCodes::IsDecimal(b.colour);
    if (a_number != b_number) return a_number;
    return a_number ? a.colour < b.colour : codes.Text(a.colour) < codes.Text(b.colour);
  });
  return colours;
}

std::string CsvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Text from files may hold bytes that were never valid UTF-8 before
// decoding; replace anything the encoder rejects rather than fail.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value dumped with two more spaces before each of its lines but the first.
std::string Indented(const nlohmann::ordered_json& json, std::size_t depth) {
  std::string text = Dump(json, 2);
  const std::string pad(depth, ' ');
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    text.insert(at + 1, pad);
  return text;
}

}  // namespace

void WriteCsv(const BuyingListData& data, const TextSink& sink) {
  sink("part,description,colour_code,colour,count,bfc\r\n");
  std::string row;
  for (const PartRecord* p : ByPartNumber(data.parts)) {
    for (const ColourCount& colour : ByCode(*p, *data.codes)) {
      const auto definition = data.colours->Find(*data.codes, colour.colour);
      row.clear();
      row.append(CsvField(StripExtension(p->file_name))).append(",").append(CsvField(p->description)).append(",");
      row.append(CsvField(data.codes->Text(colour.colour))).append(",");
      row.append(CsvField(definition ? definition->name : "")).append(",");
      row.append(std::to_string(colour.count)).append(",").append(p->bfc ? "Yes" : "No").append("\r\n");
      sink(row);
    }
  }
}

void WriteJson(const BuyingListData& data, const TextSink& sink) {
  // Written part by part and file by file: a list may be long.
  nlohmann::ordered_json head = {{"model", data.model_path}, {"total", data.total}};
  std::string text = Dump(head, 2);
  text.resize(text.size() - 2);  // the closing "\n}"
  text += ",\n  \"parts\": [";
  sink(text);
  bool first = true;
  for (const PartRecord* p : ByPartNumber(data.parts)) {
    nlohmann::ordered_json colours = nlohmann::ordered_json::array();
    for (const ColourCount& colour : ByCode(*p, *data.codes)) {
      const auto definition = data.colours->Find(*data.codes, colour.colour);
      colours.push_back({{"code", data.codes->Text(colour.colour)},
                         {"name", definition ? nlohmann::ordered_json(definition->name) : nullptr},
                         {"rgb", definition ? nlohmann::ordered_json(definition->value) : nullptr},
                         {"count", colour.count}});
    }
    const nlohmann::ordered_json part = {{"part", std::string(StripExtension(p->file_name))},
                                         {"file", p->file_name},
                                         {"description", p->description},
                                         {"bfc", p->bfc},
                                         {"count", p->count},
                                         {"colours", std::move(colours)}};
    sink((first ? "\n    " : ",\n    ") + Indented(part, 4));
    first = false;
  }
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
  if (not_found.files == 0) return {};
  const auto counted = [](std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string text = counted(not_found.references, "reference") + " to " +
                     counted(static_cast<std::int64_t>(not_found.files), "file") + " not found: ";
  const std::size_t named = std::min(not_found.first.size(), kNotFoundNamed);
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    text += not_found.first[k].name + " (" + std::to_string(not_found.first[k].count) + ")";
  }
  if (not_found.files > named) text += " and " + std::to_string(not_found.files - named) + " more";
  return text;
}

}  // namespace kelvanor
