#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kelvanor {

/// A file in the system's folder for temporary files, for what a job makes
/// but cannot keep in memory; it is gone once closed, whatever happens.
/// Failures throw std::runtime_error with the system's words.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Adds bytes at the end; where they start.
  std::uint64_t Append(std::string_view bytes);
  /// Appends size bytes from offset to out.
  void Read(std::uint64_t offset, std::size_t size, std::string& out);

 private:
  void Seek(std::uint64_t offset);
  std::FILE* file_;
  std::uint64_t size_ = 0;
};

}  // namespace kelvanor
