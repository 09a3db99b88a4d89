#include "library_setting.h"

#include <algorithm>
#include <filesystem>

#include "profile.h"
#include "report_job.h"
#include "settings.h"

namespace kelvanor {

std::optional<std::string> StoredLibraryFolder(const std::vector<std::string>& ini_files, std::string* from) {
  for (const std::string& ini : ini_files) {
    if (ini.empty()) continue;
    std::string stored = profile::ReadString(ini, "LDraw", "BaseDirectory", "ERROR");
    if (stored.empty() || stored == "ERROR") continue;
    if (from != nullptr) *from = ini;
    return stored;
  }
  return std::nullopt;
}

std::unique_ptr<Library> OpenLibrary(const LibrarySources& sources, std::string& error) {
  std::vector<SearchEntry> extra = SearchEntries(sources.environment, sources.ini_files);
  for (const std::string& dir : sources.search_dirs) extra.push_back({dir, "--search-dir"});
  std::optional<std::string> home = sources.environment(kHomeVariable);
  if (home && !home->empty()) *home = WithTrailingSlash(std::move(*home));
  return Library::Open({sources.root, sources.root_origin, sources.model_dir, std::move(extra), std::move(home)},
                       error);
}

std::string SearchFoldersText(const Library& library) {
  std::size_t width = 0;
  for (const Library::Place& place : library.places()) width = std::max(width, place.shown.size());
  for (const Library::LeftOut& left : library.left_out()) width = std::max(width, left.folder.size());
  const auto line = [&](const std::string& folder, const std::string& why) {
    return "  " + folder + std::string(width - folder.size() + 2, ' ') + why + "\n";
  };
  std::string text = "Searched, in this order:\n";
  for (const Library::Place& place : library.places())
    text += line(place.shown, place.origin + (place.where.tree->HasFolder(place.where.folder) ? "" : ", not there"));
  if (!library.left_out().empty()) {
    text += "Not searched:\n";
    for (const Library::LeftOut& left : library.left_out()) text += line(left.folder, left.origin + ": " + left.why);
  }
  return text;
}

std::optional<LibrarySetting> FindLibraryRoot(const std::string& settings_folder, FolderBrowser& browser,
                                              const std::string& browse_start, const std::string& shared_ini,
                                              const std::string& ldrawini) {
  LibrarySetting setting;
  setting.strWinDir = WithTrailingSlash(settings_folder);
  const std::string ini = setting.strWinDir + "ldraw.ini";
  if (auto stored = StoredLibraryFolder({ldrawini, ini, shared_ini})) {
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
