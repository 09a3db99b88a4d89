#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// How the lines of LDraw files are read: part references, and the comment
/// text of a file's first line.
namespace kelvanor {

/// True when the line references another file: after leading spaces and tabs
/// it starts with "1" followed by a space or a tab.
bool IsReferenceLine(std::string_view line);

/// The referenced file's name in a reference line. Blanks at the right end are
/// dropped and the line is cut into fields at runs of spaces and tabs; with 15
/// or more fields the name is everything after the 14th (so a name may hold
/// spaces), otherwise it is the last field.
std::string_view ReferenceToken(std::string_view line);

namespace detail {

inline constexpr std::size_t kFieldsBeforeName = 14;  // "1", colour, x y z, a..i

// std::popcount becomes a library call where the instruction is not assumed.
inline std::size_t BitCount(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}

// The name in a line of at most 64 bytes, its blanks at the right end
// dropped (end bytes left), from one bit per byte for "is not blank"; bits
// at end and beyond are clear.
inline std::string_view NameOf(std::string_view line, std::size_t end, std::uint64_t text) {
  const std::uint64_t starts = text & ((~text << 1) | 1);  // after a blank, or first
  if (starts == 0) return {};
  std::size_t first = 63 - static_cast<std::size_t>(std::countl_zero(starts));  // the last field
  if (BitCount(starts) > kFieldsBeforeName + 1) {                               // a name with blanks in it
    std::uint64_t after = starts;
    for (std::size_t skipped = 0; skipped < kFieldsBeforeName; ++skipped) after &= after - 1;
    first = static_cast<std::size_t>(std::countr_zero(after));
  }
  return {line.data() + first, end - first};
}

}  // namespace detail

/// Both at once for a line of at most 64 bytes whose blanks are known (bit k
/// of blanks set when byte k is a space or a tab): the referenced file's
/// name when the line is a reference line, else nothing. With colour, also
/// the line's colour field, as ReferenceColour gives it. Inline: it runs
/// for nearly every line of a model.
inline std::optional<std::string_view> ReferenceTokenOf(std::string_view line, std::uint64_t blanks,
                                                        std::string_view* colour = nullptr) {
  const std::size_t size = line.size();
  const std::uint64_t in_line = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
  const std::uint64_t text = ~blanks & in_line;
  if (text == 0) return std::nullopt;
  const auto first = static_cast<std::size_t>(std::countr_zero(text));
  if (line[first] != '1' || first + 1 >= size || (blanks >> (first + 1) & 1) == 0) return std::nullopt;
  if (colour != nullptr) {
    // The second field: the text that starts after the first field's blanks.
    const std::uint64_t after = text & ~((std::uint64_t{2} << first) - 1);
    if (after == 0) {
      *colour = {line.data() + size, 0};
    } else {
      const auto start = static_cast<std::size_t>(std::countr_zero(after));
      *colour = {line.data() + start, static_cast<std::size_t>(std::countr_one(text >> start))};
    }
  }
  return detail::NameOf(line, static_cast<std::size_t>(64 - std::countl_zero(text)), text);
}

/// A reference line's colour: its second field, or "" when it has none.
std::string_view ReferenceColour(std::string_view line);

/// The meta lines that split a multi-part file.
enum class MetaLine {
  kNone,    ///< any other line
  kFile,    ///< "0 FILE name": an embedded file starts
  kNoFile,  ///< "0 NOFILE": the embedded file ends
  kData,    ///< "0 !DATA ...": embedded data, not model lines, follows
};

/// Recognises "0 FILE", "0 NOFILE" and "0 !DATA" after leading blanks, the
/// keyword in any letter case and followed by a blank or the line's end. For
/// kFile, *name receives the rest of the line without blanks at both ends.
MetaLine ClassifyMetaLine(std::string_view line, std::string_view* name);

/// What a first line yields as a description or a model name.
struct CommentText {
  enum class Kind {
    kText,        ///< a comment; text holds it, cut and trimmed
    kTooShort,    ///< exactly " 0" or "0": shorter than the cut
    kNotComment,  ///< any other line
  };
  Kind kind;
  std::string text;
};

/// A line starting " 0" loses its first 3 characters, one starting "0" its
/// first 2; the rest is trimmed of spaces at both ends.
CommentText CutCommentText(std::string_view line);

}  // namespace kelvanor
