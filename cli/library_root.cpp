#include "library_root.h"

#include <cstdlib>

#include "profile.h"
#include "report_job.h"
#include "settings.h"

namespace kelvanor {

std::optional<std::string> CliLibraryRoot(const std::optional<std::string>& option) {
  if (option && !option->empty()) return WithTrailingSlash(*option);
  if (const char* env = std::getenv("LDRAWDIR"); env != nullptr && *env != '\0') return WithTrailingSlash(env);
  std::string stored = profile::ReadString(LDrawIniPath(), "LDraw", "BaseDirectory", "ERROR");
  if (stored.empty() || stored == "ERROR") return std::nullopt;
  return WithTrailingSlash(std::move(stored));
}

}  // namespace kelvanor
