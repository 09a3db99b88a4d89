#include <pthread.h>
#include <sched.h>

#include "thread_priority.h"

namespace kelvanor {

void LowerThisThreadToIdle() {
#ifdef SCHED_IDLE
  // Lowering needs no privilege; where it fails, the thread runs as before.
  const sched_param parameters{};
  ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &parameters);
#endif
}

}  // namespace kelvanor
