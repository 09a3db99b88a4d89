#pragma once

#include <string>

namespace kelvanor {

/// Opens a file in the desktop's viewer for its type (xdg-open), detached,
/// with the path as one argument and no shell. Neither waits nor reports.
void StartViewer(const std::string& path);

}  // namespace kelvanor
