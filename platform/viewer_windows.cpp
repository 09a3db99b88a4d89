#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "viewer.h"
#include "windows_text.h"

namespace kelvanor {

void StartViewer(const std::string& path) {
  const std::wstring file = win::WidePath(path);
  // The user's program for the file's type; without one, Notepad.
  const auto done =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (done > 32) return;
  ShellExecuteW(nullptr, L"open", L"notepad.exe", (L"\"" + file + L"\"").c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace kelvanor
