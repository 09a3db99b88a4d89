#include "short_path.h"

namespace kelvanor {

std::optional<std::string> ShortPathName(const std::string&) { return std::nullopt; }

}  // namespace kelvanor
