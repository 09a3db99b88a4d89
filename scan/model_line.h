#pragma once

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
