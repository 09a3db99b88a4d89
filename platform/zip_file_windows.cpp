// clang-format off
#include <windows.h>
#include <minizip/unzip.h>
#include <minizip/iowin32.h>
// clang-format on

#include "windows_text.h"
#include "zip_file.h"

namespace kelvanor {

// The unzip library's own file access opens narrow names in the system's
// code page: the wide one reaches every path.
void* OpenZipFile(const std::string& path) {
  zlib_filefunc64_def access;
  fill_win32_filefunc64W(&access);
  const std::wstring wide = win::WidePath(path);
  return unzOpen2_64(wide.c_str(), &access);
}

}  // namespace kelvanor
