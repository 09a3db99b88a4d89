#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvanor {

/// Splits text at every delimiter that stands outside quotes. delimiter and
/// quote are single characters, or empty to match nothing; quote characters
/// stay in the fields. A text with d splitting delimiters gives d + 1 fields,
/// empty ones included.
std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiter, std::string_view quote);

}  // namespace kelvanor
