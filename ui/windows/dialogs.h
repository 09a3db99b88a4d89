#pragma once

#include <windows.h>
// After windows.h:
#include <commdlg.h>
// The system's A/W macros would rename the interfaces' methods.
#undef GetOpenFileName
#undef GetSaveFileName
#undef MessageBox

#include "file_chooser.h"
#include "library_setting.h"
#include "run_sequence.h"

// The system's own dialogs behind the run's interfaces.
namespace kelvanor {

/// GetOpenFileNameW and GetSaveFileNameW, given the record's filter, index,
/// start folder, title, default extension and flags; the chosen path, the
/// chosen type and the returned flags are written back.
class Win32FileChooser final : public FileChooser {
 public:
  bool GetOpenFileName(OpenFileNameRecord& record) override { return Show(false, record); }
  bool GetSaveFileName(OpenFileNameRecord& record) override { return Show(true, record); }

 private:
  static bool Show(bool save, OpenFileNameRecord& record);
};

/// SHBrowseForFolderW for file-system folders, opened with the start folder
/// selected.
class Win32FolderBrowser final : public FolderBrowser {
 public:
  explicit Win32FolderBrowser(HWND owner) : owner_(owner) {}
  std::string BrowseForFolder(const std::string& strStart, const std::string& strTitle) override;

 private:
  HWND owner_;
};

/// MessageBoxW titled with the program's name, and the viewer.
class Win32DesktopServices final : public DesktopServices {
 public:
  explicit Win32DesktopServices(HWND owner) : owner_(owner) {}
  void MessageBox(const std::string& text) override;
  void StartViewer(const std::string& path) override;

 private:
  HWND owner_;
};

}  // namespace kelvanor
