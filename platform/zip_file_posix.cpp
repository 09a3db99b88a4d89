#include <minizip/unzip.h>

#include "zip_file.h"

namespace kelvanor {

void* OpenZipFile(const std::string& path) { return unzOpen64(path.c_str()); }

}  // namespace kelvanor
