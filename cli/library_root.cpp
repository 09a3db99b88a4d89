#include "library_root.h"

#include <cstdlib>

#include "profile.h"
#include "report_job.h"
#include "settings.h"

namespace kelvanor {

std::optional<std::string> CliLibraryRoot(const std::optional<std::string>& option) {
  if (option && !option->empty()) return WithTrailingSlash(*option);
  if (const auto env = Environment("LDRAWDIR"); env && !env->empty()) return WithTrailingSlash(*env);
  // The user's ldraw.ini, then (on Windows) the one all users share.
  for (const std::string& ini : {LDrawIniPath(), SharedLDrawIniPath()}) {
    if (ini.empty()) continue;
    std::string stored = profile::ReadString(ini, "LDraw", "BaseDirectory", "ERROR");
    if (!stored.empty() && stored != "ERROR") return WithTrailingSlash(std::move(stored));
  }
  return std::nullopt;
}

}  // namespace kelvanor
