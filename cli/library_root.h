#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search_folders.h"

namespace kelvanor {

/// The ldraw.ini files the command line reads, in order: the one the
/// LDRAWINI variable names, the user's, then (on Windows) the one all users share.
std::vector<std::string> CliIniFiles(const EnvironmentLookup& environment);

/// The library and what named it.
struct CliLibrary {
  std::string root;
  std::string origin;
};

/// Where the command line finds the library: the --library option, else the
/// LDRAWDIR environment variable, else BaseDirectory in section LDraw of the
/// first of ini_files that names one (an empty value or "ERROR" is missing).
/// The root ends in "/"; nothing when no source gives a folder.
std::optional<CliLibrary> CliLibraryRoot(const std::optional<std::string>& option,
                                         const std::vector<std::string>& ini_files,
                                         const EnvironmentLookup& environment);

}  // namespace kelvanor
