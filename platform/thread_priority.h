#pragma once

namespace kelvanor {

/// Lets the calling thread run only on processor time that no other thread
/// wants: for work that merely gets ahead of what will be needed, so that
/// it never slows the work that is needed now.
void LowerThisThreadToIdle();

}  // namespace kelvanor
