#pragma once

#include <optional>
#include <string>

namespace kelvanor {

/// Where the command line finds the library: the --library option, else the
/// LDRAWDIR environment variable, else BaseDirectory in section LDraw of
/// ldraw.ini in the settings folder (an empty value or "ERROR" is missing).
/// The result ends in "/"; nothing when no source gives a folder.
std::optional<std::string> CliLibraryRoot(const std::optional<std::string>& option);

}  // namespace kelvanor
