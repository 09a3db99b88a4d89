#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "scratch_file.h"

namespace kelvanor {

// In the user's temporary folder (the C runtime's tmpfile uses the drive's
// root, where a user may not write), deleted when closed.
std::FILE* OpenScratch() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"kel", 0, path) == 0) return nullptr;
  return _wfopen(path, L"w+bD");
}

void ScratchFile::Seek(std::uint64_t offset) {
  if (_fseeki64(file_, static_cast<__int64>(offset), SEEK_SET) != 0)
    throw std::runtime_error(std::string("temporary file: cannot be read back: ") + std::strerror(errno));
}

}  // namespace kelvanor
