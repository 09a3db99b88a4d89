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
};

/// Reads the description (the first line when it is a comment, else
/// "Part #" and the part number of name) and the BFC certification (the first
/// "0 BFC" line of the header does not say NOCERTIFY) from the part file at
/// path. Nothing when the file cannot be opened.
std::optional<PartHeader> ReadPartHeader(const std::string& path, std::string_view name);

/// The same from a part file the caller opened (nothing when it is closed),
/// with a buffer of kPartHeaderReadSize: a header fits in the first few KiB.
std::optional<PartHeader> ReadPartHeader(LineReader& file, std::string_view name);
inline constexpr std::size_t kPartHeaderReadSize = 4096;

}  // namespace kelvanor
