#include <cstdlib>

#include "settings.h"

namespace kelvanor {

const char* const kHomeVariable = "HOME";

std::string SettingsFolder() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    folder = xdg;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string LDrawIniPath() { return SettingsFolder() + "ldraw.ini"; }

std::string SharedLDrawIniPath() { return {}; }

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace kelvanor
