/*
 * Picks the part library folder for the command line. A non-empty --library option comes first,
 * then a non-empty LDRAWDIR, then BaseDirectory stored in the ini files. Each result gets a
 * trailing slash and names its source, and nullopt means none is set.
 */
#include "library_root.h"

#include "library_setting.h"
#include "report_job.h"
#include "settings.h"

namespace kelvanor {

std::vector<std::string> CliIniFiles(const EnvironmentLookup& environment) {
  return LDrawIniFiles(environment, {LDrawIniPath(), SharedLDrawIniPath()});
}

std::optional<CliLibrary> CliLibraryRoot(const std::optional<std::string>& option,
                                         const std::vector<std::string>& ini_files,
                                         const EnvironmentLookup& environment) {
  // An empty option or variable counts as unset and falls through to the next source.
  if (option && !option->empty()) return CliLibrary{WithTrailingSlash(*option), "--library"};
  if (const auto env = environment("LDRAWDIR"); env && !env->empty())
    return CliLibrary{WithTrailingSlash(*env), "LDRAWDIR"};
  std::string ini;
  // ini receives the file that supplied the folder, for the source label.
  if (auto stored = StoredLibraryFolder(ini_files, &ini))
    return CliLibrary{WithTrailingSlash(*stored), "BaseDirectory in " + ini};
  return std::nullopt;
}

}  // namespace kelvanor
