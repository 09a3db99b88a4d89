#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Initialization files ("[Section]" lines, then "key=value" lines), read and
/// written with the rules of the Windows profile routines.
namespace kelvanor::profile {

/// The value of key in section of the file, or fallback when the file, the
/// section or the key is missing. Names match case-insensitively, the first
/// matching section and key win, spaces and tabs around the value are removed,
/// a value in matching quotes is unquoted, and it is cut to 254 characters.
std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view fallback);

/// Stores value as key in section: changes only that key's line, or adds the
/// key, the section or the file, keeping every other byte. A value holding a
/// line break is refused. Returns a message "file: reason" on failure.
std::optional<std::string> WriteString(const std::string& file, std::string_view section, std::string_view key,
                                       std::string_view value);

}  // namespace kelvanor::profile
