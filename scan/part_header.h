#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "line_reader.h"

namespace kelvanor {

/// What a part's own file says of it.
struct PartHeader {
  std::string description;
  bool bfc = false;
  bool by_number = false;  ///< the description is "Part #" and the part number
  std::string moved_to;    ///< a stub's ("~Moved to ..."): the name its first reference line gives
  std::string bricklink;   ///< the part's own BrickLink number, as written, when asked for and given
};

/// What a header is read for besides the description and BFC.
enum class HeaderKeywords {
  kSkip,       ///< stop at the first "0 BFC" line
  kBricklink,  ///< read on through the header for "Bricklink <id>" among its keywords
};

/// Reads the description (the first line when it is a comment, else
/// "Part #" and the part number of name) and the BFC certification (the first
/// "0 BFC" line of the header does not say NOCERTIFY) from the part file at
/// path. Nothing when the file cannot be opened. With kBricklink, also the
/// first "Bricklink <id>" keyword of a "0 !KEYWORDS" line of the header
/// (the type 0 lines before the first line of another type).
std::optional<PartHeader> ReadPartHeader(const std::string& path, std::string_view name,
                                         HeaderKeywords keywords = HeaderKeywords::kSkip);

/// The same from a part file the caller opened (nothing when it is closed),
/// with a buffer of kPartHeaderReadSize: a header fits in the first few KiB.
std::optional<PartHeader> ReadPartHeader(LineReader& file, std::string_view name,
                                         HeaderKeywords keywords = HeaderKeywords::kSkip);

/// The id of the first "Bricklink <id>" keyword ("Bricklink" in any letter
/// case, the id the word after it) of a "0 !KEYWORDS" line, or nothing.
std::optional<std::string_view> BricklinkKeyword(std::string_view line);
inline constexpr std::size_t kPartHeaderReadSize = 4096;

}  // namespace kelvanor
