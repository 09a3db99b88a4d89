#include <fcntl.h>
#include <unistd.h>

#include "open_folder.h"

namespace kelvanor {

// O_PATH needs no read permission on the folder, only the right to pass it,
// like opening a file by its whole path.
OpenFolder::OpenFolder(std::string path)
    : path_(std::move(path)), fd_(::open(path_.empty() ? "." : path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenFolder::OpenForReading(std::string_view name) const {
  if (fd_ >= 0) return ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  return ::open((path_ + std::string(name)).c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace kelvanor
