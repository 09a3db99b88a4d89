#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvanor {

/// Writes a file where the user points. A symbolic link is followed to the
/// file it names (created when it does not exist yet), and the link stays. A
/// regular file, or a new one, is replaced whole or not at all: the text goes
/// into a temporary file in the same folder, which is flushed and renamed
/// over it on Commit. Anything else that is not a folder (a FIFO, a device
/// such as /dev/stdout, or NUL and CON on Windows) is written straight into.
/// Every failure is a message "path: reason", with path as given and the
/// system's reason. (safe_file_posix.cpp, safe_file_windows.cpp)
class FileWriter {
 public:
  explicit FileWriter(std::string path);
  /// Without a successful Commit, a replaced file stays as it was and no
  /// temporary file remains.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// Appends data; after a failure, nothing.
  void Write(std::string_view data);
  /// The first failure so far, if any.
  const std::optional<std::string>& error() const { return error_; }
  /// Ends the write: nothing when the file holds everything written.
  std::optional<std::string> Commit();

 private:
  void Open();
  void Fail(const std::string& reason);
  void Discard();

  std::string path_;         // as given, for messages
  std::string target_;       // the file written, links followed
  std::string temp_;         // the temporary file, when replacing
  std::intptr_t file_ = -1;  // the system's number for the open file: a descriptor, or a handle on Windows
  std::optional<std::string> error_;
};

/// Writes contents to path as FileWriter does.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace kelvanor
