#pragma once

#include <optional>
#include <string>

namespace kelvanor {

/// The short (8.3) form of a path. File systems here have no short names,
/// so there is none.
std::optional<std::string> ShortPathName(const std::string& path);

}  // namespace kelvanor
