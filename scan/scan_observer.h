#pragma once

#include <cstdint>
#include <string_view>

namespace kelvanor {

/// What a scan tells the person waiting for it. The desktop window and the
/// command line's progress line each implement it.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  /// The model's name, cut from the main model's first line.
  virtual void ShowModelName(std::string_view name) = 0;
  /// The running number of part references counted.
  virtual void ShowPartCount(std::int64_t total) = 0;
  /// Called before each model line is read and before each name a model
  /// uses is counted. False stops the scan at once. The desktop program
  /// calls the scan, and so this, on a thread other than its window's.
  virtual bool KeepGoing() = 0;
};

/// An observer that shows nothing and never stops the scan.
class SilentObserver : public ScanObserver {
 public:
  void ShowModelName(std::string_view) override {}
  void ShowPartCount(std::int64_t) override {}
  bool KeepGoing() override { return true; }
};

}  // namespace kelvanor
