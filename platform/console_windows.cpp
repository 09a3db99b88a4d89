#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "console.h"
#include "windows_text.h"

namespace kelvanor::console {

void Prepare() {
  // Messages with file names in any script show as they are; a report on
  // standard output is the same bytes as in a file.
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  // The narrow arguments are in the code page: taken again from the wide
  // command line.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int k = 0; k < count; ++k) out.push_back(win::Utf8(wide[k]));
  LocalFree(wide);
  return out;
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

std::size_t Columns(std::FILE* terminal) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(terminal))), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 1) return static_cast<std::size_t>(columns);
  }
  return 80;
}

}  // namespace kelvanor::console
