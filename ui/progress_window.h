#pragma once

#include <QLabel>
#include <QWidget>

#include "run_sequence.h"

class QFrame;

namespace kelvanor {

/// The progress window frmMain: the model file, the model's name and the
/// running part count while a model is scanned. Closing it stops the run.
class FrmMain final : public QWidget, public ProgressView {
 public:
  FrmMain();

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

  bool closed_ = false;
};

}  // namespace kelvanor
