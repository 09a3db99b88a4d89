#include "part_header.h"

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

// Reads the header's comment lines up to the first "0 BFC" line or the first
// line of another type; true when that "0 BFC" line certifies. A line of
// another type that ends the header is kept in *other.
bool ScanForBfc(LineReader& reader, std::string* other) {
  std::string_view line;
  while (reader.ReadLine(line)) {
    const std::string_view trimmed = text::TrimLeftSpaces(line);
    if (StartsWithBfc(trimmed)) return !HasNoCertify(trimmed);
    if (!trimmed.empty() && trimmed.front() != '0') {
      other->assign(line);
      return false;
    }
  }
  return false;  // the file ended first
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

std::optional<PartHeader> ReadPartHeader(const std::string& path, std::string_view name) {
  LineReader reader(path, kPartHeaderReadSize);
  return ReadPartHeader(reader, name);
}

std::optional<PartHeader> ReadPartHeader(LineReader& reader, std::string_view name) {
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
      std::string other;
      header.bfc = ScanForBfc(reader, &other);
      if (IsMovedStub(header.description)) header.moved_to = FirstReference(reader, other);
      break;
    }
  }
  return header;
}

}  // namespace kelvanor
