#pragma once

#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdint>

#include "run_sequence.h"

class QFrame;

namespace kelvanor {

/// The progress window frmMain: the model file, the model's name and the
/// running part count while a model is scanned. Closing it stops the run.
class FrmMain final : public QWidget, public ProgressView {
 public:
  /// Window events are handled at most once per event_interval during a
  /// scan, and the count is drawn then: often enough to repaint, minimise
  /// and close at once, rarely enough not to slow the scan.
  explicit FrmMain(std::chrono::milliseconds event_interval = std::chrono::milliseconds(16));

  void ShowModelFile(const std::string& path) override;
  void ShowModelName(std::string_view name) override;
  void ShowPartCount(std::int64_t total) override;
  void RestoreWindow() override;
  bool KeepGoing() override;
  WindowHandle Handle() const override;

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

  /// Puts the latest count on the label and in the title.
  void ShowPendingCount();

  bool closed_ = false;
  std::chrono::milliseconds event_interval_;
  std::chrono::steady_clock::time_point next_events_{};
  std::uint32_t calls_ = 0;
  std::int64_t pending_count_ = -1;  ///< not yet shown; -1 for none
};

}  // namespace kelvanor
