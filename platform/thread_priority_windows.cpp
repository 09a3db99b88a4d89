#include <windows.h>

#include "thread_priority.h"

namespace kelvanor {

void LowerThisThreadToIdle() { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE); }

}  // namespace kelvanor
