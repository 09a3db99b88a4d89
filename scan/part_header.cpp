#include "part_header.h"

#include <algorithm>
#include <cctype>

#include "line_reader.h"
#include "model_line.h"
#include "part_table.h"
#include "text.h"

namespace kelvanor {
namespace {

// "0 BFC" in any letter case. It is ASCII, and no other character upper-cases
// to ASCII, so comparing bytes is the same as comparing upper-cased text.
bool StartsWithBfc(std::string_view line) {
  if (line.size() < 5 || line.substr(0, 2) != "0 ") return false;
  for (std::size_t i = 0; i < 3; ++i)
    if ((line[2 + i] & ~0x20) != "BFC"[i]) return false;
  return true;
}

// Whether the line says NOCERTIFY in any letter case, compared byte by byte
// as StartsWithBfc does.
bool HasNoCertify(std::string_view line) {
  constexpr std::string_view kWord = "NOCERTIFY";
  for (std::size_t i = 0; i + kWord.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < kWord.size() && (line[i + k] & ~0x20) == kWord[k]) ++k;
    if (k == kWord.size()) return true;
  }
  return false;
}

// Reads the header's comment lines up to the first "0 BFC" line (with
// kBricklink, on to the end of the header or the first BrickLink keyword) or
// the first line of another type; header->bfc when that "0 BFC" line
// certifies. A line of another type that ends the header is kept in *other,
// when other is given.
void ScanHeader(LineReader& reader, HeaderKeywords keywords, PartHeader* header, std::string* other) {
  const bool want_bricklink = keywords == HeaderKeywords::kBricklink;
  bool bfc_seen = false;
  std::string_view line;
  while (reader.ReadLine(line)) {
    const std::string_view trimmed = text::TrimLeftSpaces(line);
    if (!trimmed.empty() && trimmed.front() != '0') {
      if (other) other->assign(line);
      return;
    }
    if (!bfc_seen && StartsWithBfc(trimmed)) {
      bfc_seen = true;
      header->bfc = !HasNoCertify(trimmed);
    } else if (want_bricklink && header->bricklink.empty()) {
      if (const auto id = BricklinkKeyword(trimmed)) header->bricklink = *id;
    }
    if (bfc_seen && (!want_bricklink || !header->bricklink.empty())) return;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Whether word is text in any ASCII letter case.
bool IsWord(std::string_view word, std::string_view text) {
  if (word.size() != text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(word[i])) != text[i]) return false;
  return true;
}

// "~Moved to" in any letter case.
bool IsMovedStub(std::string_view description) {
  constexpr std::string_view kMoved = "~moved to";
  if (description.size() < kMoved.size()) return false;
  for (std::size_t i = 0; i < kMoved.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(description[i]))) != kMoved[i]) return false;
  return true;
}

// The name in the first reference line from line on.
std::string FirstReference(LineReader& reader, std::string_view line) {
  std::string_view next = line;
  do {
    if (IsReferenceLine(next)) return std::string(ReferenceToken(next));
  } while (reader.ReadLine(next));
  return {};
}

}  // namespace

std::optional<std::string_view> BricklinkKeyword(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line[0] != '0' || !IsBlank(line[1])) return std::nullopt;
  line = TrimBlanks(line.substr(1));
  const std::size_t meta_end = std::min(line.find_first_of(" \t"), line.size());
  if (!IsWord(line.substr(0, meta_end), "!keywords")) return std::nullopt;
  std::string_view rest = line.substr(meta_end);
  while (!rest.empty()) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view keyword = TrimBlanks(rest.substr(0, comma));
    rest.remove_prefix(std::min(comma + 1, rest.size()));
    const std::size_t word_end = std::min(keyword.find_first_of(" \t"), keyword.size());
    if (!IsWord(keyword.substr(0, word_end), "bricklink")) continue;
    const std::string_view after = TrimBlanks(keyword.substr(word_end));
    const std::string_view id = after.substr(0, std::min(after.find_first_of(" \t"), after.size()));
    if (!id.empty()) return id;
  }
  return std::nullopt;
}

std::optional<PartHeader> ReadPartHeader(const std::string& path, std::string_view name, HeaderKeywords keywords) {
  LineReader reader(path, kPartHeaderReadSize);
  return ReadPartHeader(reader, name, keywords);
}

std::optional<PartHeader> ReadPartHeader(LineReader& reader, std::string_view name, HeaderKeywords keywords) {
  if (!reader.IsOpen()) return std::nullopt;
  PartHeader header;
  std::string first;
  if (!reader.ReadLine(first)) return header;  // empty file
  CommentText comment = CutCommentText(first);
  switch (comment.kind) {
    case CommentText::Kind::kNotComment:
      header.description = "Part #" + std::string(StripExtension(name));
      header.by_number = true;
      break;
    case CommentText::Kind::kTooShort:
      break;  // no description and no header scan
    case CommentText::Kind::kText: {
      header.description = std::move(comment.text);
      const bool moved = IsMovedStub(header.description);
      std::string other;
      ScanHeader(reader, keywords, &header, moved ? &other : nullptr);
      if (moved) header.moved_to = FirstReference(reader, other);
      break;
    }
  }
  return header;
}

}  // namespace kelvanor
