#pragma once

#include <string>
#include <vector>

#include "library.h"
#include "part_table.h"

namespace kelvanor {

/// The parts of a scan as people buy them: a stub left where a part was
/// renumbered (its description starts "~Moved to") counts as the part its
/// first reference line names, found in the library's part folders, and
/// through further stubs; a loop, more than 16 steps or a target that is not
/// there leaves the stub counted. Parts reached twice are one entry, under
/// the spelling met first; counts and colours add up.
std::vector<PartRecord> BuyingList(const std::vector<PartRecord>& parts, const Library& library);
/// The same in the library folder library_root.
std::vector<PartRecord> BuyingList(const std::vector<PartRecord>& parts, const std::string& library_root);

}  // namespace kelvanor
