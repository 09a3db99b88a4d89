#pragma once

#include <string>

namespace kelvanor {

/// Opens a zip archive's file for the unzip library, the path taken as
/// UTF-8 on every system: its handle, or null. (zip_file_posix.cpp,
/// zip_file_windows.cpp)
void* OpenZipFile(const std::string& path);

}  // namespace kelvanor
