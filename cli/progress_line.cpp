#include "progress_line.h"

#include "console.h"
#include "text.h"

namespace kelvanor {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The first max_chars characters of a UTF-8 text.
std::string Cut(const std::string& s, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars > max_chars) return s.substr(0, i);
  }
  return s;
}

// 1234567 as "1,234,567".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::string model_path)
    : terminal_(terminal), model_path_(std::move(model_path)) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::ShowModelName(std::string_view name) {
  model_name_ = name;
  changed_ = true;
}

void ProgressLine::ShowPartCount(std::int64_t total) {
  total_ = total;
  changed_ = true;
}

bool ProgressLine::KeepGoing() {
  // Reading the clock for every line would cost more than the line itself.
  if (++calls_ % 256 != 0 && shown_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (changed_ && now >= next_draw_) {
    Draw();
    next_draw_ = now + kRedrawInterval;
  }
  return true;
}

void ProgressLine::ShowPictureCount(std::size_t drawn, std::size_t total) {
  pictures_ = "drawing pictures " + Grouped(drawn) + " of " + Grouped(total);
  changed_ = true;
  const auto now = std::chrono::steady_clock::now();
  if (now >= next_draw_ || drawn == total) {
    Draw();
    next_draw_ = now + kRedrawInterval;
  }
}

void ProgressLine::Draw() {
  std::string line = model_path_;
  if (!model_name_.empty()) line += " - " + model_name_;
  line += " - " + (pictures_.empty() ? std::to_string(total_) + " parts" : pictures_);
  line = Cut(line, console::Columns(terminal_) - 1);
  std::fprintf(terminal_, "\r\033[K%s", line.c_str());
  std::fflush(terminal_);
  shown_ = true;
  changed_ = false;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fprintf(terminal_, "\r\033[K");
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace kelvanor
