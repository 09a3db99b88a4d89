#pragma once

#include <QFileDialog>
#include <memory>

#include "file_chooser.h"

namespace kelvanor {

/// The open and save dialogs on Qt's file dialog: title, start folder,
/// filters, default extension and the must-exist and overwrite-prompt
/// options come from the record.
class QtFileChooser final : public FileChooser {
 public:
  QtFileChooser();
  ~QtFileChooser() override;

  bool GetOpenFileName(OpenFileNameRecord& record) override { return Show(false, record); }
  bool GetSaveFileName(OpenFileNameRecord& record) override { return Show(true, record); }

  /// Builds the next dialog ahead, while its window's thread has time (a
  /// file dialog takes a while to build); it is set up when shown.
  void Prepare(QWidget* owner);

 private:
  bool Show(bool save, OpenFileNameRecord& record);

  std::unique_ptr<QFileDialog> prepared_;
};

}  // namespace kelvanor
