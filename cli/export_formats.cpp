#include "export_formats.h"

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

std::string CsvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string FormatCsv(const std::vector<PartRecord>& parts) {
  std::string out = "part,description,bfc,count\r\n";
  for (const PartRecord* p : ByPartNumber(parts)) {
    out += CsvField(StripExtension(p->file_name)) + "," + CsvField(p->description) + "," + (p->bfc ? "Yes" : "No") +
           "," + std::to_string(p->count) + "\r\n";
  }
  return out;
}

std::string FormatJson(const std::string& model_path, const std::vector<PartRecord>& parts, std::int64_t total_parts) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PartRecord* p : ByPartNumber(parts)) {
    list.push_back({{"part", std::string(StripExtension(p->file_name))},
                    {"file", p->file_name},
                    {"description", p->description},
                    {"bfc", p->bfc},
                    {"count", p->count}});
  }
  nlohmann::ordered_json doc = {{"model", model_path}, {"total", total_parts}, {"parts", std::move(list)}};
  // Text from files may hold bytes that were never valid UTF-8 before
  // decoding; replace anything the encoder rejects rather than fail.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace kelvanor
