#pragma once

#include <functional>
#include <string>

#include "file_chooser.h"
#include "library_setting.h"
#include "parts_list_job.h"
#include "scan_observer.h"
#include "search_folders.h"
#include "settings.h"

namespace kelvanor {

/// The progress window as the run uses it: it shows the scan, then the
/// pictures of the parts list being drawn.
class ProgressView : public ScanObserver, public DrawObserver {
 public:
  /// Shows the window with the model file's path.
  virtual void ShowModelFile(const std::string& path) = 0;
  /// Back to the normal state and title, focused, once the scan is done.
  virtual void RestoreWindow() = 0;
  /// The window that owns the dialogs.
  virtual WindowHandle Handle() const = 0;
  bool KeepGoing() override = 0;
  /// Runs the scan (or the drawing), which reports to this view, and
  /// returns what it returns. A view may run it on another thread and stay
  /// responsive.
  virtual bool RunScan(const std::function<bool()>& scan) { return scan(); }
};

/// The rest of what the run needs of the desktop.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  /// A modal box with the text and an OK button, titled with the program's name.
  virtual void MessageBox(const std::string& text) = 0;
  /// Opens the report in the viewer, without waiting for it.
  virtual void StartViewer(const std::string& path) = 0;
};

/// Everything a run is handed.
struct RunContext {
  ProgressView& window;
  FolderBrowser& folders;
  FileChooser& files;
  DesktopServices& desktop;
  std::string settings_folder;                  ///< where ldraw.ini lives
  std::string browse_start;                     ///< where the library folder chooser starts
  std::string shared_ini = {};                  ///< an ldraw.ini read when the user's names no library; "" for none
  EnvironmentLookup environment = Environment;  ///< LDRAWINI, LDRAWSEARCH and the home folder
};

/// How a run ended.
enum class RunEnd {
  kNoLibraryFolder,    ///< no library folder was chosen
  kOpenCancelled,      ///< the open dialog was cancelled
  kFileNotFound,       ///< the model on the command line cannot be read
  kLibraryUnreadable,  ///< the library is an archive that cannot be read
  kWindowClosed,       ///< the user closed the progress window
  kSaveCancelled,      ///< the save dialog was cancelled
  kReportNotWritten,   ///< the report could not be written whole
  kOutOfMemory,        ///< memory ran out during the scan or the report
  kViewerStarted,      ///< the report was written and the viewer started
};

/// The program's exit status for each end: 1 for a model not found, a
/// library archive that cannot be read, a report not written or memory run
/// out, else 0.
int ExitStatus(RunEnd end);

/// The whole desktop job: library folder, model (argument_text, or the open
/// dialog when it is empty), scan with progress, save dialog, report, viewer.
RunEnd RunSequence(const std::string& argument_text, RunContext& context);

}  // namespace kelvanor
