#pragma once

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

/// Both at once for a line of at most 64 bytes whose blanks are known (bit k
/// of blanks set when byte k is a space or a tab): the referenced file's
/// name when the line is a reference line, else nothing. With colour, also
/// the line's colour field, as ReferenceColour gives it.
std::optional<std::string_view> ReferenceTokenOf(std::string_view line, std::uint64_t blanks,
                                                 std::string_view* colour = nullptr);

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
