#pragma once

#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace kelvanor {

/// Runs a scan on a thread of its own while the window's thread handles its
/// events. done is called on the scan's thread when the scan has ended, to
/// wake the window's thread.
class ScanThread {
 public:
  ScanThread(const std::function<bool()>& scan, std::function<void()> done)
      : thread_([this, &scan, done = std::move(done)] {
          try {
            result_ = scan();
          } catch (...) {
            failure_ = std::current_exception();
          }
          done();
        }) {}
  ~ScanThread() {
    if (thread_.joinable()) thread_.join();
  }
  ScanThread(const ScanThread&) = delete;
  ScanThread& operator=(const ScanThread&) = delete;

  /// Waits for the scan, runs then (whether the scan returned or threw), and
  /// returns what the scan returned, or throws what it threw.
  bool Join(const std::function<void()>& then = {}) {
    thread_.join();
    if (then) then();
    if (failure_) std::rethrow_exception(failure_);
    return result_;
  }

 private:
  bool result_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace kelvanor
