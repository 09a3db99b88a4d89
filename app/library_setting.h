#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library.h"
#include "search_folders.h"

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
/// none; "" stands for no file). from, when given, is set to that file.
std::optional<std::string> StoredLibraryFolder(const std::vector<std::string>& ini_files, std::string* from = nullptr);

/// What a run's library is made of.
struct LibrarySources {
  std::string root;                      ///< the library folder, or a zip archive of it
  std::string root_origin;               ///< where the root came from, for the user
  std::optional<std::string> model_dir;  ///< ends in "/", or "" for the current folder
  std::vector<std::string> ini_files;    ///< the ldraw.ini files read, in order
  std::vector<std::string> search_dirs;  ///< folders given on the command line
  EnvironmentLookup environment;
};

/// Opens the run's library, with the user's own folders (see SearchEntries)
/// and then search_dirs. Nothing, with error saying why, when the root is an
/// archive that cannot be read.
std::unique_ptr<Library> OpenLibrary(const LibrarySources& sources, std::string& error);

/// The folders a library searches, in order, each with what made it
/// searched; then the folders named but left out, and why: the answer to
/// "why is my part not found".
std::string SearchFoldersText(const Library& library);

/// Settles the library root: BaseDirectory in section LDraw of ldraw.ini in
/// settings_folder, else of shared_ini (a file other programs keep; "" for
/// none); when neither names one (missing, empty or "ERROR"), the user is
/// asked with browser (starting at browse_start) and the answer is stored in
/// settings_folder. Nothing when the user chose no folder; the settings file
/// is then untouched.
/// ldrawini, when not "", is read first (the file the LDRAWINI variable names).
std::optional<LibrarySetting> FindLibraryRoot(const std::string& settings_folder, FolderBrowser& browser,
                                              const std::string& browse_start, const std::string& shared_ini = "",
                                              const std::string& ldrawini = "");

}  // namespace kelvanor
