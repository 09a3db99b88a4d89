#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvanor {

/// What the scan's thread has reported to the progress window and the
/// window's thread has not drawn yet, and whether the window was closed.
/// The scan writes; the window takes what is new at each refresh.
class PendingProgress {
 public:
  void SetName(std::string_view name) {
    const std::lock_guard lock(name_mutex_);
    name_ = std::string(name);
  }
  void SetCount(std::int64_t total) { count_.store(total, std::memory_order_relaxed); }
  void SetPictures(std::size_t drawn, std::size_t total) {
    const std::lock_guard lock(name_mutex_);
    pictures_ = {drawn, total};
  }

  /// The name reported since the last call, if any.
  std::optional<std::string> TakeName() {
    std::optional<std::string> name;
    const std::lock_guard lock(name_mutex_);
    name.swap(name_);
    return name;
  }
  /// The count reported since the last call, if any.
  std::optional<std::int64_t> TakeCount() {
    const std::int64_t total = count_.exchange(-1, std::memory_order_relaxed);
    return total < 0 ? std::nullopt : std::optional(total);
  }

  /// The pictures drawn and their total reported since the last call, if any.
  std::optional<std::pair<std::size_t, std::size_t>> TakePictures() {
    std::optional<std::pair<std::size_t, std::size_t>> pictures;
    const std::lock_guard lock(name_mutex_);
    pictures.swap(pictures_);
    return pictures;
  }

  /// "Drawing Pictures: 1,234 of 5,313".
  static std::string PicturesText(std::size_t drawn, std::size_t total) {
    const auto grouped = [](std::size_t n) {
      const std::string digits = std::to_string(n);
      std::string out;
      for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
      }
      return out;
    };
    return "Drawing Pictures: " + grouped(drawn) + " of " + grouped(total);
  }

  void Close() { closed_.store(true); }
  bool Closed() const { return closed_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> closed_{false};
  std::atomic<std::int64_t> count_{-1};  ///< -1 for none
  std::mutex name_mutex_;                // for what follows
  std::optional<std::string> name_;
  std::optional<std::pair<std::size_t, std::size_t>> pictures_;
};

}  // namespace kelvanor
