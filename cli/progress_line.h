#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "scan_observer.h"

namespace kelvanor {

/// The command line's progress: one line on a terminal showing the model
/// file, its name and the running part count, redrawn at most ten times a
/// second and cleared when the scan is done.
class ProgressLine final : public ScanObserver {
 public:
  ProgressLine(std::FILE* terminal, std::string model_path);
  ~ProgressLine() override;

  void ShowModelName(std::string_view name) override;
  void ShowPartCount(std::int64_t total) override;
  bool KeepGoing() override;

  /// Removes the line from the terminal.
  void Clear();

 private:
  void Draw();

  std::FILE* terminal_;
  std::string model_path_;
  std::string model_name_;
  std::int64_t total_ = 0;
  bool changed_ = true;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_draw_{};
  std::uint32_t calls_ = 0;
};

}  // namespace kelvanor
