#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvanor {

/// Reads a text file one line at a time through a buffer. A line ends at
/// CR LF, LF or CR; a UTF-8 byte-order mark at the very start is skipped.
/// Lines come back decoded to UTF-8 (see text.h).
class LineReader {
 public:
  /// Opens path for reading. A folder, or anything that cannot be opened,
  /// leaves the reader closed: IsOpen() is false and every read fails.
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  /// Reads the next line without its line end. False at the end of the file
  /// or on a read error; the line is then left empty.
  bool ReadLine(std::string& line);

 private:
  bool Fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool at_start_ = true;
  bool skip_lf_ = false;  // the previous line ended in CR; a following LF belongs to it
};

}  // namespace kelvanor
