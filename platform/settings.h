#pragma once

#include <optional>
#include <string>

namespace kelvanor {

/// The folder that holds the program's settings file: $XDG_CONFIG_HOME, else
/// ~/.config; on Windows %USERPROFILE%. It ends in "/" (or "\\").
/// (settings_posix.cpp, settings_windows.cpp)
std::string SettingsFolder();

/// The settings file ldraw.ini in the settings folder.
std::string LDrawIniPath();

/// Where else an ldraw.ini is read from when the user's names no library:
/// on Windows the one in the Windows folder, where other LDraw programs
/// keep it; none elsewhere ("").
std::string SharedLDrawIniPath();

/// The environment variable that names the user's home folder: HOME, on
/// Windows USERPROFILE.
extern const char* const kHomeVariable;

/// An environment variable's value as UTF-8, or nothing when it is not set.
std::optional<std::string> Environment(const char* name);

}  // namespace kelvanor
