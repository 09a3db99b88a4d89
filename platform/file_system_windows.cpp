#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "file_system.h"
#include "windows_text.h"

namespace kelvanor::fs {
std::optional<Identity> IdentityOf(const std::string& path) {
  // Folders open only with backup semantics; no access is asked for.
  const HANDLE h = CreateFileW(win::WidePath(path.empty() ? "." : path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

std::optional<Kind> KindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::WidePath(path.empty() ? "." : path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::kOther;
  return Kind::kFile;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;  // C:/
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // //server/share/
    std::size_t at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

Listed ListFolder(const std::string& path, const std::function<void(std::string name, Kind kind)>& each) {
  std::string pattern = path.empty() ? "./" : path;
  if (!IsSeparator(pattern.back())) pattern += '/';
  pattern += '*';
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileExW(win::WidePath(pattern).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
                   error == ERROR_INVALID_NAME
               ? Listed::kMissing
               : Listed::kUnlistable;
  }
  do {
    std::string name = win::Utf8(entry.cFileName);
    if (name == "." || name == "..") continue;
    Kind kind = Kind::kFile;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      kind = Kind::kUnknown;  // a link: looked at when needed
    else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      kind = Kind::kFolder;
    each(std::move(name), kind);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return Listed::kListed;
}

int OpenForReading(const std::string& path) {
  return _wopen(win::WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

std::int64_t Read(int file, char* buffer, std::size_t size) {
  return _read(file, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
  if (handle == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000), &read, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return read;
}

void Close(int file) { _close(file); }

std::optional<std::uint64_t> RegularFileSize(int file) {
  struct _stat64 st {};
  if (_fstat64(file, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace kelvanor::fs
