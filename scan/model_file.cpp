#include "model_file.h"

#include <cstring>

#include "line_reader.h"

namespace kelvanor {

namespace {

// Eight bytes at a time: names in references are mostly one or two words long.
std::uint32_t Hash(std::string_view s) {
  auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 32);
  };
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  std::uint64_t word = 0;
  if (s.size() < 8) {
    for (const char c : s) word = (word << 8) | static_cast<unsigned char>(c);
    return static_cast<std::uint32_t>(mix(h, word));
  }
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    h = mix(h, word);
  }
  if (i < s.size()) {  // the last eight bytes, overlapping the word before
    std::memcpy(&word, s.data() + s.size() - 8, 8);
    h = mix(h, word);
  }
  return static_cast<std::uint32_t>(h);
}

}  // namespace

std::uint32_t TokenTable::Intern(std::string_view token) {
  const std::uint32_t hash = Hash(token);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == kEmpty) {
      const auto id = static_cast<std::uint32_t>(size());
      chars_.append(token);
      starts_.push_back(static_cast<std::uint32_t>(chars_.size()));
      slot = {hash, id};
      if (2 * size() > slots_.size()) Grow();
      return id;
    }
    if (slot.hash == hash && Text(slot.id) == token) return slot.id;
  }
}

void TokenTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == kEmpty) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].id != kEmpty) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool ReadModelFile(const std::string& path, TokenTable& tokens, ScanObserver& observer, ModelFile& file) {
  file = ModelFile{};
  file.sections.emplace_back();  // the plain file, until a "0 FILE" line says otherwise
  enum class Where { kModel, kOutside, kData } where = Where::kModel;
  bool first_line_pending = true;
  LineReader reader(path);
  std::string_view line;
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
