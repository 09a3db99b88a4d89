#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "open_folder.h"

namespace kelvanor {

#ifdef __SSE2__
/// For the 64 bytes at p, one bit per byte: line ends (CR, LF), blanks
/// (space, tab) and bytes above 0x7F.
struct LineWindow {
  std::uint64_t ends = 0, blanks = 0, high = 0;
};

inline LineWindow LookAt64(const char* p) {
  const auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
  const __m128i c0 = load(0), c1 = load(1), c2 = load(2), c3 = load(3);
  // Bit k of the result: byte k of the 64 equals a or b.
  const auto either = [&](char a, char b) {
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    const auto bits = [&](__m128i c) {
      return static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, va), _mm_cmpeq_epi8(c, vb)))));
    };
    return bits(c0) | bits(c1) << 16 | bits(c2) << 32 | bits(c3) << 48;
  };
  const auto high = [](__m128i c) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))); };
  return {either('\r', '\n'), either(' ', '\t'), high(c0) | high(c1) << 16 | high(c2) << 32 | high(c3) << 48};
}
#endif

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
  /// The default keeps what was just read in the nearer caches while its
  /// lines are taken: a large model reads faster through it than through a
  /// larger buffer, whose fewer system calls gain less.
  explicit LineReader(const std::string& path, std::size_t buffer_size = 64 * 1024);
  /// The same for the file name in folder.
  LineReader(const OpenFolder& folder, std::string_view name, std::size_t buffer_size);
  /// Reads size bytes that fill writes to the buffer it is given (a file
  /// read whole from elsewhere, such as an archive); when fill fails, the
  /// reader is closed.
  LineReader(std::size_t size, const std::function<bool(char* buffer)>& fill);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return fd_ >= 0 || memory_size_.has_value(); }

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

  /// Hands the next lines to take(line, blanks), one after another, while
  /// they are short (under 64 bytes), plain ASCII and lie whole in what is
  /// read already, and take returns true; a line it returns false for is
  /// left for ReadLine. blanks is as BlankBits gives it, and kReadAhead
  /// bytes after the line can be read. For the bulk of a large file: the
  /// lines are taken without a call or a stored state each.
  template <typename Take>
  void ReadShortLines(Take&& take) {
#ifdef __SSE2__
    if (at_start_ || skip_rest_ || skip_lf_) return;
    const char* const data = buffer_.get();
    std::size_t at = begin_;
    // A line's 64 bytes must hold its end and the byte after it, where the
    // LF of a CR LF would be.
    while (end_ - at > 64) {
      const LineWindow w = LookAt64(data + at);
      if (w.ends == 0) break;
      const auto size = static_cast<std::size_t>(std::countr_zero(w.ends));
      const std::uint64_t in_line = (std::uint64_t{1} << size) - 1;
      if ((w.high & in_line) != 0 || !take(std::string_view(data + at, size), w.blanks & in_line)) break;
      at += size + 1 + static_cast<std::size_t>((data[at + size] == '\r') & (data[at + size + 1] == '\n'));
    }
    if (at != begin_) blanks_valid_ = false;
    begin_ = at;
#else
    (void)take;
#endif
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
  std::optional<std::size_t> memory_size_;  // of a file read whole when the reader was made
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
