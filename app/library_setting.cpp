#include "library_setting.h"

#include <filesystem>

#include "profile.h"
#include "report_job.h"

namespace kelvanor {

std::optional<std::string> StoredLibraryFolder(std::initializer_list<std::string> ini_files) {
  for (const std::string& ini : ini_files) {
    if (ini.empty()) continue;
    std::string stored = profile::ReadString(ini, "LDraw", "BaseDirectory", "ERROR");
    if (!stored.empty() && stored != "ERROR") return stored;
  }
  return std::nullopt;
}

std::optional<LibrarySetting> FindLibraryRoot(const std::string& settings_folder, FolderBrowser& browser,
                                              const std::string& browse_start, const std::string& shared_ini) {
  LibrarySetting setting;
  setting.strWinDir = WithTrailingSlash(settings_folder);
  const std::string ini = setting.strWinDir + "ldraw.ini";
  if (auto stored = StoredLibraryFolder({ini, shared_ini})) {
    setting.strLDrawDir = std::move(*stored);
  } else {
    setting.strLDrawDir = browser.BrowseForFolder(browse_start, "LDRAW folder not found.  Browse for LDraw folder:");
    if (setting.strLDrawDir.empty()) return std::nullopt;
    // A failed write goes unnoticed: the folder serves this run, and the
    // user is asked again next time.
    std::error_code ignored;
    std::filesystem::create_directories(setting.strWinDir, ignored);
    profile::WriteString(ini, "LDraw", "BaseDirectory", setting.strLDrawDir);
  }
  setting.strLDrawDir = WithTrailingSlash(std::move(setting.strLDrawDir));
  return setting;
}

}  // namespace kelvanor
