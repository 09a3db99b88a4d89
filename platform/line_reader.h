#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "open_folder.h"

namespace kelvanor {

/// Reads a text file one line at a time through a buffer. A line ends at
/// CR LF, LF or CR; a UTF-8 byte-order mark at the very start is skipped.
/// Lines come back decoded to UTF-8 (see text.h). A line longer than
/// kMaxLineLength bytes is cut there and the rest of it skipped, so that no
/// file can make the reader hold more than that.
class LineReader {
 public:
  static constexpr std::size_t kMaxLineLength = 1 << 20;
  static constexpr std::size_t kReadAhead = 64;

  /// Opens path for reading. A folder, or anything that cannot be opened,
  /// leaves the reader closed: IsOpen() is false and every read fails.
  /// buffer_size is the first read's size; the buffer grows for longer lines.
  explicit LineReader(const std::string& path, std::size_t buffer_size = 256 * 1024);
  /// The same for the file name in folder.
  LineReader(const OpenFolder& folder, std::string_view name, std::size_t buffer_size);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  /// The file's size in bytes, when the system tells it.
  std::optional<std::uint64_t> FileSize() const;

  /// Reads the next line without its line end; the view stays valid until
  /// the next read. False at the end of the file or on a read error.
  bool ReadLine(std::string_view& line);

  /// The same, copied into line (left empty at the end).
  bool ReadLine(std::string& line);

  /// For the line read last, when it has at most 64 bytes and is plain
  /// ASCII: bit k is set when byte k is a space or a tab. Found while the
  /// line's end is looked for, so that short lines are not scanned twice.
  /// Such a line lies in the reader's buffer, and the kReadAhead bytes after
  /// its end can be read too (what follows it, or zeros), so that its
  /// fields can be loaded in whole words.
  std::optional<std::uint64_t> BlankBits() const {
    return blanks_valid_ ? std::optional<std::uint64_t>(blanks_) : std::nullopt;
  }

 private:
  /// Takes the descriptor of an opened file (or -1).
  void Start(int fd, std::size_t buffer_size);
  bool Fill();
  /// A line that lies whole in the first 64 bytes ahead, ASCII, as most
  /// lines are; false, having read nothing, for any other.
  bool ReadShortLine(std::string_view& line);
  bool ReadAnyLine(std::string_view& line);
  std::string_view Decoded(const char* data, std::size_t size, bool ascii);

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  int read_error_ = 0;
  bool at_start_ = true;
  bool skip_lf_ = false;    // the previous line ended in CR; a following LF belongs to it
  bool skip_rest_ = false;  // the line before was cut: skip to its end
  std::string decoded_;     // a line that was not plain ASCII, decoded
  std::uint64_t blanks_ = 0;
  bool blanks_valid_ = false;
};

}  // namespace kelvanor
