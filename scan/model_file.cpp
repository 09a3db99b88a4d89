#include "model_file.h"

#include <algorithm>
#include <cstring>

#include "line_reader.h"
#include "memory_hint.h"

static_assert(kelvanor::LineReader::kReadAhead >= kelvanor::StringTable::Key::kReadAhead);

namespace kelvanor {

namespace {

// Reference names are looked up a few lines after they are read, so that the
// table's slot for each is fetched from memory in the meantime.
class Interner {
 public:
  explicit Interner(StringTable& tokens) : tokens_(tokens) {}

  void Add(std::string_view token, bool padded, std::vector<std::uint32_t>& into) {
    // A short line's token is in the reader's buffer, which reads ahead.
    const StringTable::Key key = padded ? StringTable::Key::OfPadded(token) : StringTable::Key(token);
    if (!key.IsShort()) {  // it views the line, which the next read replaces
      Flush();
      into.push_back(tokens_.Intern(key));
      return;
    }
    if (pending_ == kDepth) Pop();
    tokens_.Prefetch(key);
    into_ = &into;
    ring_[(first_ + pending_++) % kDepth] = key;
  }

  /// Interns what is pending; before the list it goes into changes.
  void Flush() {
    while (pending_ > 0) Pop();
  }

 private:
  static constexpr std::size_t kDepth = 8;
  void Pop() {
    into_->push_back(tokens_.Intern(ring_[first_]));
    first_ = (first_ + 1) % kDepth;
    --pending_;
  }

  StringTable& tokens_;
  std::vector<std::uint32_t>* into_ = nullptr;
  StringTable::Key ring_[kDepth];
  std::size_t first_ = 0;
  std::size_t pending_ = 0;
};

}  // namespace

bool ReadModelFile(const std::string& path, StringTable& tokens, ColourCodes* colours, ScanObserver& observer,
                   ModelFile& file, ReadAlong* along) {
  file = ModelFile{};
  file.sections.emplace_back();  // the plain file, until a "0 FILE" line says otherwise
  enum class Where { kModel, kOutside, kData } where = Where::kModel;
  bool first_line_pending = true;
  Interner interner(tokens);
  LineReader reader(path);
  // A reference line takes 32 bytes or more: room for all of them at once,
  // rather than the list copied as it grows (a model may have millions).
  // A huge file gets no more than 16 million at first, and grows from there.
  // Those of a file large enough to pay for it are read along a stretch at
  // a time, while their lists have room for the next stretch.
  constexpr std::size_t kAlongStretch = 1 << 14;
  std::size_t along_at = kAlongStretch;
  const auto room_for_stretch = [](const auto& list) { return list.capacity() - list.size() > kAlongStretch + 16; };
  if (const auto size = reader.FileSize()) {
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(*size / 32, std::uint64_t{1} << 24));
    ReserveForWholeUse(file.sections.back().references, room);
    if (colours) ReserveForWholeUse(file.sections.back().colours, room);
    if (room < 4 * kAlongStretch) along = nullptr;
  } else {
    along = nullptr;
  }
  const auto stop_along = [&] {
    if (along) along->Stop();
    along = nullptr;
  };
  std::string_view line;
  for (;;) {
    if (!observer.KeepGoing()) return false;
    if (!reader.ReadLine(line)) {
      interner.Flush();
      return true;
    }
    // A short plain line, as most model lines are, is read from the blanks
    // found with its end; other lines field by field.
    std::optional<std::string_view> token;
    const auto blanks = reader.BlankBits();
    std::string_view colour;
    if (blanks) token = ReferenceTokenOf(line, *blanks, colours ? &colour : nullptr);
    if (!token) {  // perhaps a meta line
      std::string_view name;
      switch (ClassifyMetaLine(line, &name)) {
        case MetaLine::kFile:
          stop_along();
          interner.Flush();
          if (!file.multi_part) file.sections.clear();  // text before the first embedded file is no model
          file.multi_part = true;
          file.sections.push_back({std::string(name), std::nullopt, {}, {}});
          where = Where::kModel;
          first_line_pending = true;
          continue;
        case MetaLine::kNoFile:
          where = file.multi_part ? Where::kOutside : Where::kModel;
          break;
        case MetaLine::kData:
          if (!file.multi_part) break;  // in a plain file, just a comment
          where = Where::kData;
          continue;
        case MetaLine::kNone:
          break;
      }
      if (!blanks && IsReferenceLine(line)) {
        token = ReferenceToken(line);
        colour = ReferenceColour(line);
      }
    }
    if (where != Where::kModel) continue;
    ModelSection& section = file.sections.back();
    if (token) {
      interner.Add(*token, blanks.has_value(), section.references);
      // A line of two fields names its file in its colour's place.
      if (colours) section.colours.push_back(colour.data() == token->data() ? kColourIsName : colours->Of(colour));
      if (along && section.references.size() >= along_at) {
        if (room_for_stretch(section.references) && room_for_stretch(section.colours)) {
          along->Read(section, section.references.size(), tokens.size());
          along_at += kAlongStretch;
        } else {
          stop_along();
        }
      }
      if (first_line_pending) section.first_line = CommentText{CommentText::Kind::kNotComment, {}};
    } else if (first_line_pending) {
      section.first_line = CutCommentText(line);
    }
    first_line_pending = false;
  }
}

}  // namespace kelvanor
