#include "colour_table.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "line_reader.h"
#include "text.h"

namespace kelvanor {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

}  // namespace

ColourTable::ColourTable(const std::string& library_root) : ColourTable(*Library::Folder(library_root)) {}

ColourTable::ColourTable(const Library& library) {
  const auto reader = library.OpenColourTable();
  if (!reader) return;
  std::string_view line;
  while (reader->ReadLine(line)) AddLine(line);
}

void ColourTable::AddLine(std::string_view line) {
  // 0 !COLOUR name CODE n VALUE #RRGGBB EDGE #RRGGBB [ALPHA a] [...]
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 5 || fields[0] != "0" || fields[1] != "!COLOUR") return;
  ColourDefinition colour;
  colour.name = text::DecodeFileText(fields[2]);
  std::replace(colour.name.begin(), colour.name.end(), '_', ' ');
  std::optional<std::string_view> code;
  for (std::size_t k = 3; k + 1 < fields.size(); ++k) {
    const std::string_view key = fields[k], value = fields[k + 1];
    if (key == "CODE") {
      code = value;
    } else if (key == "VALUE") {
      colour.value = value;
    } else if (key == "EDGE") {
      colour.edge = value;
    } else if (key == "ALPHA") {
      colour.alpha = std::clamp(std::atoi(std::string(value).c_str()), 0, 255);
    } else {
      continue;
    }
    ++k;
  }
  if (!code) return;
  // Codes are kept as reports show them: "04" is 4.
  ColourCodes codes;
  by_code_.try_emplace(codes.Text(codes.Of(*code)), std::move(colour));
}

std::optional<ColourDefinition> ColourTable::Find(const ColourCodes& codes, ColourId colour) const {
  if (std::string value = ColourCodes::DirectValue(colour); !value.empty())
    return ColourDefinition{value, value, value, 255};
  const auto it = by_code_.find(codes.Text(colour));
  if (it == by_code_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kelvanor
