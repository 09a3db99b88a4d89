#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "safe_file.h"

namespace kelvanor {
namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

// Permissions for a new file: those of the file it replaces, else the usual
// 0666 less the umask.
mode_t TargetMode(const struct stat* replaced) {
  if (replaced != nullptr) return replaced->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path that links starting at path lead to, or 0 with errno set. The
// last one may not exist yet.
bool FollowLinks(std::string& path) {
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) == buffer.size()) {  // the link changed while we looked
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string link(buffer.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + link;
  }
}

}  // namespace

FileWriter::FileWriter(std::string path) : path_(std::move(path)), target_(path_) { Open(); }

void FileWriter::Open() {
  if (target_.empty() || target_.back() == '/') return Fail(std::strerror(EISDIR));
  // The system follows every kind of link for stat, the magic ones of
  // /proc included (/dev/stdout): what is not a regular file is opened as it is.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) {
      file_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (file_ < 0) Fail(std::strerror(errno));
      return;
    }
  } else if (errno != ENOENT) {
    return Fail(std::strerror(errno));
  }
  if (!FollowLinks(target_)) return Fail(std::strerror(errno));
  const bool replacing = ::stat(target_.c_str(), &st) == 0;

  const auto slash = target_.rfind('/');
  std::string temp = FolderOf(target_) + "." + target_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Fail(std::strerror(errno));
  file_ = fd;
  temp_.assign(pattern.data());
  if (::fchmod(fd, TargetMode(replacing ? &st : nullptr)) != 0) Fail(std::strerror(errno));
}

FileWriter::~FileWriter() { Discard(); }

void FileWriter::Fail(const std::string& reason) {
  if (!error_) error_ = path_ + ": " + reason;
  Discard();
}

void FileWriter::Discard() {
  if (file_ >= 0) ::close(static_cast<int>(file_));
  file_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void FileWriter::Write(std::string_view data) {
  while (file_ >= 0 && !data.empty()) {
    const ssize_t n = ::write(static_cast<int>(file_), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(std::strerror(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::optional<std::string> FileWriter::Commit() {
  if (error_) return error_;
  const int fd = static_cast<int>(file_);
  file_ = -1;
  // A device or FIFO written straight into has nothing to flush or rename.
  const bool replacing = !temp_.empty();
  if (replacing && ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(std::strerror(error));
  } else if (::close(fd) != 0) {
    Fail(std::strerror(errno));
  } else if (replacing && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(std::strerror(errno));
  } else {
    temp_.clear();
  }
  return error_;
}

}  // namespace kelvanor
