// Fuzzes the reading of one model line: references, their file names, the
// meta lines of multi-part files and the comment text of a first line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "model_line.h"

namespace {

// The file name by the plain rule, field by field, to check the fast path.
std::string_view PlainToken(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  if (fields.empty()) return {};
  if (fields.size() < 15) return fields.back();
  const char* begin = fields[14].data();
  return {begin, static_cast<std::size_t>(fields.back().data() + fields.back().size() - begin)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool reference = kelvanor::IsReferenceLine(line);
  if (reference) {
    const std::string_view token = kelvanor::ReferenceToken(line);
    if (token != PlainToken(line)) std::abort();
    if (token.empty()) std::abort();  // a reference line always names something
  }
  if (line.size() <= 64) {  // the same from the line's blanks
    std::uint64_t blanks = 0;
    for (std::size_t k = 0; k < line.size(); ++k)
      if (line[k] == ' ' || line[k] == '\t') blanks |= std::uint64_t{1} << k;
    std::string_view colour;
    const auto token = kelvanor::ReferenceTokenOf(line, blanks, &colour);
    if (token.has_value() != reference || (token && *token != PlainToken(line))) std::abort();
    if (token && (colour != kelvanor::ReferenceColour(line) || colour.data() != kelvanor::ReferenceColour(line).data()))
      std::abort();
  }
  std::string_view name;
  if (kelvanor::ClassifyMetaLine(line, &name) == kelvanor::MetaLine::kFile &&
      (name.data() < line.data() || name.data() + name.size() > line.data() + line.size()))
    std::abort();
  kelvanor::CutCommentText(line);
  return 0;
}
