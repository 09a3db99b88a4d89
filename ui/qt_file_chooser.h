#pragma once

#include "file_chooser.h"

namespace kelvanor {

/// The open and save dialogs on Qt's file dialog: title, start folder,
/// filters, default extension and the must-exist and overwrite-prompt
/// options come from the record.
class QtFileChooser final : public FileChooser {
 public:
  bool GetOpenFileName(OpenFileNameRecord& record) override { return Show(false, record); }
  bool GetSaveFileName(OpenFileNameRecord& record) override { return Show(true, record); }

 private:
  bool Show(bool save, OpenFileNameRecord& record);
};

}  // namespace kelvanor
