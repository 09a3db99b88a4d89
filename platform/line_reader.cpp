#include "line_reader.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "file_system.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text.h"

namespace kelvanor {
namespace {

bool IsAscii(const char* data, std::size_t size) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < size; ++i) any |= static_cast<unsigned char>(data[i]);
  return any < 0x80;
}

struct LineEnd {
  const char* at;        // the first CR or LF, or nullptr
  bool ascii;            // no byte above 0x7F before it (before the end when none)
  std::uint64_t blanks;  // of the first 64 bytes, the spaces and tabs
};

// One pass finds the line end, tells whether the line is plain ASCII (most
// model lines are) and where its first 64 bytes hold blanks, which is what
// reading the fields of a short line needs.
LineEnd FindLineEnd(const char* from, std::size_t size) {
  std::size_t i = 0;
  bool ascii = true;
  std::uint64_t blanks = 0;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const unsigned ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (i < 64) {
      const auto blank = static_cast<std::uint64_t>(static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)))));
      blanks |= blank << i;
    }
    if (ends != 0) {
      const unsigned at = static_cast<unsigned>(std::countr_zero(ends));
      return {from + i + at, ascii && (high & ((1u << at) - 1)) == 0, blanks};
    }
    ascii = ascii && high == 0;
  }
#endif
  for (; i < size; ++i) {
    if (from[i] == '\n' || from[i] == '\r') return {from + i, ascii, blanks};
    ascii = ascii && static_cast<unsigned char>(from[i]) < 0x80;
    if (i < 64 && (from[i] == ' ' || from[i] == '\t')) blanks |= std::uint64_t{1} << i;
  }
  return {nullptr, ascii, blanks};
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t buffer_size) {
  Start(fs::OpenForReading(path), buffer_size);
}

LineReader::LineReader(const OpenFolder& folder, std::string_view name, std::size_t buffer_size) {
  Start(folder.OpenForReading(name), buffer_size);
}

LineReader::LineReader(std::size_t size, const std::function<bool(char* buffer)>& fill) {
  capacity_ = size < 16 ? 16 : size;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + kReadAhead);
  if (!fill(buffer_.get())) return;
  std::memset(buffer_.get() + size, 0, kReadAhead);
  end_ = size;
  eof_ = true;
  memory_size_ = size;
}

void LineReader::Start(int fd, std::size_t buffer_size) {
  fd_ = fd;
  if (fd_ < 0) return;
  capacity_ = buffer_size < 16 ? 16 : buffer_size;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + kReadAhead);
  // A folder opens but cannot be read. Reading at once tells, without a
  // system call to ask (thousands of part files are opened per scan).
  if (!Fill() && read_error_ == EISDIR) {
    fs::Close(fd_);
    fd_ = -1;
  }
}

std::optional<std::uint64_t> LineReader::FileSize() const {
  if (memory_size_) return *memory_size_;
  if (fd_ < 0) return std::nullopt;
  return fs::RegularFileSize(fd_);
}

LineReader::~LineReader() {
  if (fd_ >= 0) fs::Close(fd_);
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {  // a line longer than the buffer
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity_ * 2 + kReadAhead);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    std::memset(bigger.get() + end_, 0, kReadAhead);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  }
  const std::int64_t n = fs::Read(fd_, buffer_.get() + end_, capacity_ - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    std::memset(buffer_.get() + end_, 0, kReadAhead);
    return true;
  }
  if (n < 0) read_error_ = errno;
  eof_ = true;  // end of file and read errors both end the file
  return false;
}

std::string_view LineReader::Decoded(const char* data, std::size_t size, bool ascii) {
  if (ascii) return {data, size};
  text::DecodeFileTextInto(decoded_, std::string_view(data, size));
  return decoded_;
}

bool LineReader::ReadLine(std::string_view& line) { return ReadShortLine(line) || ReadAnyLine(line); }

bool LineReader::ReadShortLine(std::string_view& line) {
#ifdef __SSE2__
  if (at_start_ || skip_rest_) return false;
  if (skip_lf_ && begin_ < end_) {
    if (buffer_[begin_] == '\n') ++begin_;
    skip_lf_ = false;
  }
  const std::size_t available = end_ - begin_;
  if (available == 0 || skip_lf_) return false;
  // The buffer reads ahead: the 64 bytes are there even near its end.
  const char* start = buffer_.get() + begin_;
  const LineWindow w = LookAt64(start);
  const std::uint64_t ends = available >= 64 ? w.ends : w.ends & ((std::uint64_t{1} << available) - 1);
  if (ends == 0) return false;
  const auto size = static_cast<std::size_t>(std::countr_zero(ends));
  const std::uint64_t in_line = (std::uint64_t{1} << size) - 1;
  if ((w.high & in_line) != 0) return false;
  line = {start, size};
  blanks_ = w.blanks & in_line;
  blanks_valid_ = true;
  begin_ += size + 1;
  if (start[size] == '\r') {
    // CR LF is one line end, even when the LF is still to be read.
    skip_lf_ = begin_ == end_;
    if (!skip_lf_ && buffer_[begin_] == '\n') ++begin_;
  }
  return true;
#else
  (void)line;
  return false;
#endif
}

bool LineReader::ReadAnyLine(std::string_view& line) {
  line = {};
  blanks_valid_ = false;
  if (!IsOpen()) return false;
  if (at_start_) {
    while (end_ - begin_ < 3 && Fill()) {
    }
    if (end_ - begin_ >= 3 && std::memcmp(buffer_.get() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
    at_start_ = false;
  }
  if (skip_lf_) {
    if (begin_ == end_) Fill();
    if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
    skip_lf_ = false;
  }
  while (skip_rest_) {  // the tail of a line that was cut
    const char* start = buffer_.get() + begin_;
    if (const char* stop = FindLineEnd(start, end_ - begin_).at) {
      begin_ += static_cast<std::size_t>(stop - start) + 1;
      skip_lf_ = *stop == '\r';
      skip_rest_ = false;
      return ReadLine(line);
    }
    begin_ = end_;
    if (!Fill()) return false;
  }
  std::size_t scanned = 0;  // bytes after begin_ known to hold no line end
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const char* from = start + scanned;
    const std::size_t rest = available - scanned;
    const LineEnd found = FindLineEnd(from, rest);
    if (const char* stop = found.at) {
      const auto size = static_cast<std::size_t>(stop - start);
      // Bytes scanned in an earlier pass were not looked at for ASCII.
      line = Decoded(start, size, found.ascii && (scanned == 0 || IsAscii(start, scanned)));
      // Blanks are known for a short line found in one pass and not decoded.
      blanks_valid_ = scanned == 0 && size <= 64 && line.data() == start;
      if (blanks_valid_) blanks_ = size == 64 ? found.blanks : found.blanks & ((std::uint64_t{1} << size) - 1);
      begin_ += size + 1;
      skip_lf_ = *stop == '\r';
      return true;
    }
    scanned = available;
    if (available >= kMaxLineLength) {
      line = Decoded(start, kMaxLineLength, IsAscii(start, kMaxLineLength));
      begin_ += kMaxLineLength;
      skip_rest_ = true;
      return true;
    }
    if (!Fill()) break;
  }
  if (begin_ == end_) return false;
  line = Decoded(buffer_.get() + begin_, end_ - begin_, IsAscii(buffer_.get() + begin_, end_ - begin_));
  begin_ = end_;
  return true;
}

bool LineReader::ReadLine(std::string& line) {
  std::string_view view;
  const bool read = ReadLine(view);
  line.assign(view);
  return read;
}

}  // namespace kelvanor
