#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvanor {

/// Replaces the file at path with contents, whole or not at all: the text goes
/// into a temporary file in the same folder, which is flushed and then renamed
/// over the target. On failure the target is left as it was, no temporary
/// file remains, and the result is a message "path: reason".
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace kelvanor
