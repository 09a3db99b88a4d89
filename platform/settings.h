#pragma once

#include <string>

namespace kelvanor {

/// The folder that holds the program's settings file: $XDG_CONFIG_HOME, else
/// ~/.config. It ends in "/".
std::string SettingsFolder();

/// The settings file ldraw.ini in the settings folder.
std::string LDrawIniPath();

}  // namespace kelvanor
