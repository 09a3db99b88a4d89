#include "scratch_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kelvanor {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("temporary file: ") + what + ": " + std::strerror(errno));
}

}  // namespace

std::FILE* OpenScratch();  // per system

ScratchFile::ScratchFile() : file_(OpenScratch()) {
  if (!file_) Fail("cannot be made");
}

ScratchFile::~ScratchFile() { std::fclose(file_); }

std::uint64_t ScratchFile::Append(std::string_view bytes) {
  Seek(size_);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail("cannot be written");
  const std::uint64_t at = size_;
  size_ += bytes.size();
  return at;
}

void ScratchFile::Read(std::uint64_t offset, std::size_t size, std::string& out) {
  Seek(offset);
  const std::size_t start = out.size();
  out.resize(start + size);
  if (std::fread(out.data() + start, 1, size, file_) != size) Fail("cannot be read back");
}

}  // namespace kelvanor
