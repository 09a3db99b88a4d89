#include <windows.h>

#include <cstdlib>

#include "settings.h"
#include "windows_text.h"

namespace kelvanor {

const char* const kHomeVariable = "USERPROFILE";

std::optional<std::string> Environment(const char* name) {
  // The narrow environment is in the code page: read the wide one.
  const std::wstring wide_name = win::Wide(name);
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  return win::Utf8(value);
}

std::string SettingsFolder() {
  std::string folder = Environment("USERPROFILE").value_or("");
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

std::string LDrawIniPath() { return SettingsFolder() + "ldraw.ini"; }

std::string SharedLDrawIniPath() {
  wchar_t folder[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return win::Utf8(std::wstring_view(folder, n)) + "\\ldraw.ini";
}

}  // namespace kelvanor
