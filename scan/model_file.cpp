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
    if (pending_ == kDepth) Pop();
    StringTable::Key& key = ring_[(first_ + pending_) % kDepth];
    // A short line's token is in the reader's buffer, which reads ahead.
    if (padded)
      key.SetPadded(token);
    else
      key = StringTable::Key(token);
    if (!key.IsShort()) {  // it views the line, which the next read replaces
      Flush();
      into.push_back(tokens_.Intern(key));
      return;
    }
    tokens_.Prefetch(key);
    into_ = &into;
    ++pending_;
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

// Where a file's reference lines go: their names and colours into a
// section's lists. A large plain file's lists are told to along a stretch
// at a time, while they have room for the next stretch.
class ReferenceLists {
 public:
  ReferenceLists(StringTable& tokens, ColourCodes* colours, ReadAlong* along)
      : tokens_(tokens), colours_(colours), along_(along), interner_(tokens) {}

  /// Reserves a section's lists for a file of size bytes (when known).
  void Reserve(ModelSection& section, std::optional<std::uint64_t> size) {
    // A reference line takes 32 bytes or more: room for all of them at
    // once, rather than the list copied as it grows (a model may have
    // millions). A huge file gets no more than 16 million at first, and
    // grows from there.
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(size.value_or(0) / 32, std::uint64_t{1} << 24));
    ReserveForWholeUse(section.references, room);
    if (colours_) ReserveForWholeUse(section.colours, room);
    if (room < 4 * kAlongStretch) along_ = nullptr;  // too small to pay for it
  }

  // Inlined in both of the reading's loops: it runs for nearly every line.
  [[gnu::always_inline]] void Add(ModelSection& section, std::string_view token, std::string_view colour, bool padded) {
    interner_.Add(token, padded, section.references);
    if (colours_) {
      // A line of two fields names its file in its colour's place.
      const ColourId id = colour.data() == token.data() ? kColourIsName
                          : padded                      ? colours_->OfPadded(colour)
                                                        : colours_->Of(colour);
      section.colours.push_back(id);
    }
    if (along_ && section.references.size() >= along_at_) Tell(section);
  }

  /// The lists may move from now on.
  void StopAlong() {
    if (along_) along_->Stop();
    along_ = nullptr;
  }

  /// Interns what is pending; before the section changes.
  void Flush() { interner_.Flush(); }

 private:
  static constexpr std::size_t kAlongStretch = 1 << 14;

  void Tell(const ModelSection& section) {
    const auto room_for_stretch = [](const auto& list) { return list.capacity() - list.size() > kAlongStretch + 16; };
    if (room_for_stretch(section.references) && room_for_stretch(section.colours)) {
      along_->Read(section, section.references.size(), tokens_.size());
      along_at_ += kAlongStretch;
    } else {
      StopAlong();
    }
  }

  StringTable& tokens_;
  ColourCodes* colours_;
  ReadAlong* along_;
  std::size_t along_at_ = kAlongStretch;
  Interner interner_;
};

}  // namespace

bool ReadModelFile(const std::string& path, StringTable& tokens, ColourCodes* colours, ScanObserver& observer,
                   ModelFile& file, ReadAlong* along) {
  LineReader reader(path);
  return ReadModelFile(reader, tokens, colours, observer, file, along);
}

bool ReadModelFile(LineReader& reader, StringTable& tokens, ColourCodes* colours, ScanObserver& observer,
                   ModelFile& file, ReadAlong* along) {
  file = ModelFile{};
  file.sections.emplace_back();  // the plain file, until a "0 FILE" line says otherwise
  enum class Where { kModel, kOutside, kData } where = Where::kModel;
  bool first_line_pending = true;
  ReferenceLists lists(tokens, colours, along);
  lists.Reserve(file.sections.back(), reader.FileSize());
  std::string_view line;
  bool asked = false;  // whether the observer was asked before the next line
  for (;;) {
    if (!asked && !observer.KeepGoing()) return false;
    asked = true;
    if (where == Where::kModel && !first_line_pending) {
      // The bulk of a model: short reference lines, taken from the reader's
      // buffer in one loop.
      ModelSection& section = file.sections.back();
      bool stopped = false;
      reader.ReadShortLines([&](std::string_view short_line, std::uint64_t blanks) {
        if (!asked && !(asked = observer.KeepGoing())) {
          stopped = true;
          return false;
        }
        std::string_view colour;
        const auto token = ReferenceTokenOf(short_line, blanks, colours ? &colour : nullptr);
        if (!token) return false;
        lists.Add(section, *token, colour, true);
        asked = false;
        return true;
      });
      if (stopped) return false;
      if (!asked) continue;
    }
    asked = false;
    if (!reader.ReadLine(line)) {
      lists.Flush();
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
          lists.StopAlong();
          lists.Flush();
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
      lists.Add(section, *token, colour, blanks.has_value());
      if (first_line_pending) section.first_line = CommentText{CommentText::Kind::kNotComment, {}};
    } else if (first_line_pending) {
      section.first_line = CutCommentText(line);
    }
    first_line_pending = false;
  }
}

}  // namespace kelvanor
