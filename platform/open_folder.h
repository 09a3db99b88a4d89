#pragma once

#include <string>
#include <string_view>

namespace kelvanor {

/// A folder held open, so that files in it are opened by their name alone
/// and the system does not walk the folder's path again for each of them
/// (a scan opens thousands of part files in a few folders). A folder that
/// cannot be held open is named by its path instead.
class OpenFolder {
 public:
  /// path ends in "/", or is empty for the current folder.
  explicit OpenFolder(std::string path);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  const std::string& path() const { return path_; }

  /// Opens the file name in this folder for reading: a file descriptor, or
  /// -1 with errno set.
  int OpenForReading(std::string_view name) const;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace kelvanor
