#include "library_root.h"

#include <cstdlib>

#include "library_setting.h"
#include "report_job.h"
#include "settings.h"

namespace kelvanor {

std::optional<std::string> CliLibraryRoot(const std::optional<std::string>& option) {
  if (option && !option->empty()) return WithTrailingSlash(*option);
  if (const auto env = Environment("LDRAWDIR"); env && !env->empty()) return WithTrailingSlash(*env);
  // The user's ldraw.ini, then (on Windows) the one all users share.
  if (auto stored = StoredLibraryFolder({LDrawIniPath(), SharedLDrawIniPath()})) return WithTrailingSlash(*stored);
  return std::nullopt;
}

}  // namespace kelvanor
