#pragma once

#include <string>

namespace kelvanor {

/// Opens a file in the desktop's viewer for its type (xdg-open; on Windows
/// the program registered for it, else Notepad), detached, with the path as
/// one argument and no shell. Neither waits nor reports.
void StartViewer(const std::string& path);

}  // namespace kelvanor
