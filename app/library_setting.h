#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace kelvanor {

/// The platform's modal folder chooser.
class FolderBrowser {
 public:
  virtual ~FolderBrowser() = default;
  /// Shows the chooser with strTitle above the folder tree and strStart
  /// selected (when not ""). Returns the chosen folder's absolute path, or ""
  /// when the user cancelled.
  virtual std::string BrowseForFolder(const std::string& strStart, const std::string& strTitle) = 0;
};

/// Where the settings live and where the library is.
struct LibrarySetting {
  std::string strWinDir;    ///< the settings folder, ending in "/"
  std::string strLDrawDir;  ///< the library root, ending in "/"
};

/// BaseDirectory in section LDraw of the first of these ldraw.ini files that
/// names a folder (a missing file or key, an empty value or "ERROR" names
/// none; "" stands for no file).
std::optional<std::string> StoredLibraryFolder(std::initializer_list<std::string> ini_files);

/// Settles the library root: BaseDirectory in section LDraw of ldraw.ini in
/// settings_folder, else of shared_ini (a file other programs keep; "" for
/// none); when neither names one (missing, empty or "ERROR"), the user is
/// asked with browser (starting at browse_start) and the answer is stored in
/// settings_folder. Nothing when the user chose no folder; the settings file
/// is then untouched.
std::optional<LibrarySetting> FindLibraryRoot(const std::string& settings_folder, FolderBrowser& browser,
                                              const std::string& browse_start, const std::string& shared_ini = "");

}  // namespace kelvanor
