#pragma once

#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "pending_progress.h"
#include "run_sequence.h"

class QFrame;

namespace kelvanor {

/// The progress window frmMain: the model file, the model's name and the
/// running part count while a model is scanned. Closing it stops the run.
///
/// The scan runs on a thread of its own while this window's thread handles
/// its events, so the window repaints, minimises and closes at once. What
/// the scan reports is drawn every refresh_interval and once at its end.
class FrmMain final : public QWidget, public ProgressView {
 public:
  explicit FrmMain(std::chrono::milliseconds refresh_interval = std::chrono::milliseconds(16));

  void ShowModelFile(const std::string& path) override;
  void RestoreWindow() override;
  WindowHandle Handle() const override;
  bool RunScan(const std::function<bool()>& scan) override;

  // Called by the scan, on its thread.
  void ShowModelName(std::string_view name) override;
  void ShowPartCount(std::int64_t total) override;
  void ShowPictureCount(std::size_t drawn, std::size_t total) override;
  bool KeepGoing() override;

  /// The owner for dialogs that a handle names.
  static QWidget* FromHandle(WindowHandle handle);

  QLabel* lblModelFileName;
  QLabel* lblModelName;
  QFrame* Line1;
  QLabel* lblNumParts;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  /// Twips (1/1440 inch) to pixels on this screen.
  int X(int twips) const;
  int Y(int twips) const;

  /// Draws what the scan reported since the last time.
  void ShowPending();

  std::chrono::milliseconds refresh_interval_;
  PendingProgress pending_;
};

}  // namespace kelvanor
