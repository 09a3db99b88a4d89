#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "parts_list_job.h"
#include "scan_observer.h"

namespace kelvanor {

/// The command line's progress: one line on a terminal showing the model
/// file, its name and the running part count, then the pictures drawn,
/// redrawn at most ten times a second and cleared when the job is done.
class ProgressLine final : public ScanObserver, public DrawObserver {
 public:
  ProgressLine(std::FILE* terminal, std::string model_path);
  ~ProgressLine() override;

  void ShowModelName(std::string_view name) override;
  void ShowPartCount(std::int64_t total) override;
  bool KeepGoing() override;
  void ShowPictureCount(std::size_t drawn, std::size_t total) override;

  /// Removes the line from the terminal.
  void Clear();

 private:
  void Draw();

  std::FILE* terminal_;
  std::string model_path_;
  std::string model_name_;
  std::int64_t total_ = 0;
  std::string pictures_;  ///< "drawing pictures 12 of 340", once drawing
  bool changed_ = true;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_draw_{};
  std::uint32_t calls_ = 0;
};

}  // namespace kelvanor
