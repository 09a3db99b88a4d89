#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_system.h"

namespace kelvanor::fs {

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<Kind> KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
  return S_ISREG(st.st_mode) ? Kind::kFile : S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
}

bool IsSeparator(char c) { return c == '/'; }

std::size_t RootLength(std::string_view path) { return !path.empty() && path.front() == '/' ? 1 : 0; }

Listed ListFolder(const std::string& path, const std::function<void(std::string name, Kind kind)>& each) {
  DIR* d = ::opendir(path.empty() ? "." : path.c_str());
  if (d == nullptr) {
    // A folder that is not there holds nothing; one we may not list may
    // still hold files we can open by name.
    return errno == ENOENT || errno == ENOTDIR ? Listed::kMissing : Listed::kUnlistable;
  }
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Kind kind = Kind::kUnknown;  // links and unknown types are looked at when needed
    if (e->d_type == DT_REG)
      kind = Kind::kFile;
    else if (e->d_type == DT_DIR)
      kind = Kind::kFolder;
    else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
      kind = Kind::kOther;
    each(std::move(name), kind);
  }
  ::closedir(d);
  return Listed::kListed;
}

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

std::int64_t Read(int file, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(file, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    const ssize_t n = ::pread(file, buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

void Close(int file) { ::close(file); }

std::optional<std::uint64_t> RegularFileSize(int file) {
  struct stat st {};
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace kelvanor::fs
