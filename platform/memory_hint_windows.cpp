#include "memory_hint.h"

namespace kelvanor {

// Large pages need a privilege that ordinary users lack: nothing to hint.
void ExpectWholeUse(const void*, std::size_t) {}

}  // namespace kelvanor
