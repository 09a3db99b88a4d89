#include "model_line.h"

#include "text.h"

namespace kelvanor {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr int kFieldsBeforeName = 14;  // "1", colour, x y z, a..i

}  // namespace

bool IsReferenceLine(std::string_view line) {
  const auto first = line.find_first_not_of(kBlanks);
  return first != std::string_view::npos && line[first] == '1' && first + 1 < line.size() &&
         (line[first + 1] == ' ' || line[first + 1] == '\t');
}

std::string_view ReferenceToken(std::string_view line) {
  line = line.substr(0, line.find_last_not_of(kBlanks) + 1);
  std::size_t pos = line.find_first_not_of(kBlanks);
  if (pos == std::string_view::npos) return {};
  std::size_t last_field = pos;
  for (int field = 0; pos != std::string_view::npos; ++field) {
    if (field == kFieldsBeforeName) return line.substr(pos);
    last_field = pos;
    const std::size_t end = line.find_first_of(kBlanks, pos);
    if (end == std::string_view::npos) break;
    pos = line.find_first_not_of(kBlanks, end);
  }
  return line.substr(last_field);
}

MetaLine ClassifyMetaLine(std::string_view line, std::string_view* name) {
  std::size_t pos = line.find_first_not_of(kBlanks);
  if (pos == std::string_view::npos || line[pos] != '0') return MetaLine::kNone;
  const std::size_t keyword = line.find_first_not_of(kBlanks, pos + 1);
  if (keyword == pos + 1 || keyword == std::string_view::npos) return MetaLine::kNone;
  std::size_t end = line.find_first_of(kBlanks, keyword);
  if (end == std::string_view::npos) end = line.size();
  const std::string upper = text::ToUpper(line.substr(keyword, end - keyword));
  if (upper == "NOFILE") return MetaLine::kNoFile;
  if (upper == "!DATA") return MetaLine::kData;
  if (upper != "FILE") return MetaLine::kNone;
  if (name != nullptr) {
    std::string_view rest = line.substr(end);
    const std::size_t first = rest.find_first_not_of(kBlanks);
    *name = first == std::string_view::npos ? std::string_view{}
                                            : rest.substr(first, rest.find_last_not_of(kBlanks) - first + 1);
  }
  return MetaLine::kFile;
}

CommentText CutCommentText(std::string_view line) {
  std::size_t cut = 0;
  if (line.substr(0, 2) == " 0") {
    cut = 3;
  } else if (line.substr(0, 1) == "0") {
    cut = 2;
  } else {
    return {CommentText::Kind::kNotComment, {}};
  }
  const auto rest = text::DropChars(line, cut);
  if (!rest) return {CommentText::Kind::kTooShort, {}};
  return {CommentText::Kind::kText, std::string(text::TrimSpaces(*rest))};
}

}  // namespace kelvanor
