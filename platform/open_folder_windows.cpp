#include "file_system.h"
#include "open_folder.h"

namespace kelvanor {

// Windows has no opening relative to a folder: files are opened by their
// whole path.
OpenFolder::OpenFolder(std::string path) : path_(std::move(path)) {}

OpenFolder::~OpenFolder() = default;

int OpenFolder::OpenForReading(std::string_view name) const { return fs::OpenForReading(path_ + std::string(name)); }

}  // namespace kelvanor
