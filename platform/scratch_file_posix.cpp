#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "scratch_file.h"

namespace kelvanor {

// In TMPDIR or /tmp, its name removed at once.
std::FILE* OpenScratch() { return std::tmpfile(); }

void ScratchFile::Seek(std::uint64_t offset) {
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
    throw std::runtime_error(std::string("temporary file: cannot be read back: ") + std::strerror(errno));
}

}  // namespace kelvanor
