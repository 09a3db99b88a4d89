#include "line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "text.h"

namespace kelvanor {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

LineReader::LineReader(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  buffer_.resize(kBufferSize);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    eof_ = true;  // end of file and read errors both end the file
    return false;
  }
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  if (fd_ < 0) return false;
  if (at_start_) {
    while (end_ - begin_ < 3 && Fill()) {
    }
    if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
    at_start_ = false;
  }
  if (skip_lf_) {
    if (begin_ == end_) Fill();
    if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
    skip_lf_ = false;
  }
  std::size_t scanned = begin_;
  for (;;) {
    const char* data = buffer_.data();
    for (std::size_t i = scanned; i < end_; ++i) {
      if (data[i] == '\n' || data[i] == '\r') {
        text::DecodeFileTextInto(line, std::string_view(data + begin_, i - begin_));
        begin_ = i + 1;
        skip_lf_ = data[i] == '\r';
        return true;
      }
    }
    scanned = end_ - begin_;  // offset relative to begin_, which Fill moves to 0
    if (!Fill()) break;
  }
  if (begin_ == end_) return false;
  text::DecodeFileTextInto(line, std::string_view(buffer_.data() + begin_, end_ - begin_));
  begin_ = end_;
  return true;
}

}  // namespace kelvanor
