#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor {

/// Where the user keeps parts of their own, as LDraw programs agree to name
/// such folders: the LDRAWSEARCH variable ("|" between entries), else
/// LDRAWSEARCH01, LDRAWSEARCH02, ..., else keys 1, 2, ... of section
/// [LDrawSearch] in the first ldraw.ini that has key 1.
struct SearchEntry {
  std::string text;    ///< as written: flags, prefix, path
  std::string origin;  ///< where it was written, for the user
};

/// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

/// The entries of the first source that is set. ini_files in the order they
/// are read ("" for none).
std::vector<SearchEntry> SearchEntries(const EnvironmentLookup& environment, const std::vector<std::string>& ini_files);

/// The ldraw.ini files read, in order: the one LDRAWINI names first, then others.
std::vector<std::string> LDrawIniFiles(const EnvironmentLookup& environment, std::vector<std::string> others);

/// The folders an entry's prefixes stand for: each ends in "/", or is empty
/// for the current folder, or is unknown (an entry using it names none).
struct EntryPrefixes {
  std::optional<std::string> library;  ///< <LDRAWDIR>
  std::optional<std::string> model;    ///< <MODELDIR>
  std::optional<std::string> home;     ///< <HOMEDIR>
};

/// The folder an entry names, ending in "/" with "\" as "/", or nothing when
/// it is skipped (<SKIP>) or names none. Flags in angle brackets at the start
/// are accepted and, but for <SKIP>, change nothing; then maybe one of the
/// prefixes; then the path, maybe in double quotes.
std::optional<std::string> SearchEntryFolder(std::string_view entry, const EntryPrefixes& prefixes);

}  // namespace kelvanor
