#include <windows.h>

#include "short_path.h"
#include "windows_text.h"

namespace kelvanor {

std::optional<std::string> ShortPathName(const std::string& path) {
  const std::wstring wide = win::WidePath(path);
  std::wstring short_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetShortPathNameW(wide.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
    if (n == 0) return std::nullopt;
    if (n < short_path.size()) {
      short_path.resize(n);
      break;
    }
    short_path.resize(n);  // n is the room needed, its NUL included
  }
  // The long form's prefix is not part of the name the user knows.
  if (short_path.starts_with(LR"(\\?\UNC\)"))
    short_path.replace(0, 8, LR"(\\)");
  else if (short_path.starts_with(LR"(\\?\)"))
    short_path.erase(0, 4);
  return win::Utf8(short_path);
}

}  // namespace kelvanor
