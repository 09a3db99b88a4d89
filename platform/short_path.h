#pragma once

#include <optional>
#include <string>

namespace kelvanor {

/// The short (8.3) form of a path, where the file system keeps one (Windows);
/// nothing elsewhere or when the path cannot be looked at.
/// (short_path_posix.cpp, short_path_windows.cpp)
std::optional<std::string> ShortPathName(const std::string& path);

}  // namespace kelvanor
