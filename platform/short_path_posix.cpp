#include "short_path.h"

namespace kelvanor {

// File systems here keep no short names.
std::optional<std::string> ShortPathName(const std::string&) { return std::nullopt; }

}  // namespace kelvanor
