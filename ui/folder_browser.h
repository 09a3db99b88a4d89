#pragma once

#include "library_setting.h"

class QWidget;

namespace kelvanor {

/// A modal folder chooser: the title above a tree of the file system's
/// folders, the start folder selected, OK and Cancel.
class QtFolderBrowser final : public FolderBrowser {
 public:
  explicit QtFolderBrowser(QWidget* owner) : owner_(owner) {}
  std::string BrowseForFolder(const std::string& strStart, const std::string& strTitle) override;

 private:
  QWidget* owner_;
};

}  // namespace kelvanor
