#include "model_file.h"

#include "line_reader.h"

namespace kelvanor {

std::uint32_t TokenTable::Intern(std::string_view token) {
  if (auto it = ids_.find(token); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(token);
  ids_.emplace(texts_.back(), id);
  return id;
}

bool ReadModelFile(const std::string& path, TokenTable& tokens, ScanObserver& observer, ModelFile& file) {
  file = ModelFile{};
  file.sections.emplace_back();  // the plain file, until a "0 FILE" line says otherwise
  enum class Where { kModel, kOutside, kData } where = Where::kModel;
  bool first_line_pending = true;
  LineReader reader(path);
  std::string line;
  for (;;) {
    if (!observer.KeepGoing()) return false;
    if (!reader.ReadLine(line)) return true;
    std::string_view name;
    switch (ClassifyMetaLine(line, &name)) {
      case MetaLine::kFile:
        if (!file.multi_part) file.sections.clear();  // text before the first embedded file is no model
        file.multi_part = true;
        file.sections.push_back({std::string(name), std::nullopt, {}});
        where = Where::kModel;
        first_line_pending = true;
        continue;
      case MetaLine::kNoFile:
        where = file.multi_part ? Where::kOutside : Where::kModel;
        break;
      case MetaLine::kData:
        where = Where::kData;
        continue;
      case MetaLine::kNone:
        break;
    }
    if (where != Where::kModel) continue;
    ModelSection& section = file.sections.back();
    if (IsReferenceLine(line)) {
      section.references.push_back(tokens.Intern(ReferenceToken(line)));
      if (first_line_pending) section.first_line = CommentText{CommentText::Kind::kNotComment, {}};
    } else if (first_line_pending) {
      section.first_line = CutCommentText(line);
    }
    first_line_pending = false;
  }
}

}  // namespace kelvanor
