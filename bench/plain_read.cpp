// The floor for a scan: reads a model file whole and the first 4 KiB of each
// given part file, with a plain loop and the same system calls as the
// program, and does nothing else.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "file_system.h"

int main(int argc, char** argv) {
  namespace fs = kelvanor::fs;
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_read MODEL PART-LIST\n");
    return 2;
  }
  std::vector<char> buffer(1 << 16);
  unsigned long long bytes = 0;
  const int model = fs::OpenForReading(argv[1]);
  for (std::int64_t n; model >= 0 && (n = fs::Read(model, buffer.data(), buffer.size())) > 0;) bytes += n;
  if (model >= 0) fs::Close(model);
  std::ifstream list(argv[2]);
  for (std::string part; std::getline(list, part);) {
    if (!part.empty() && part.back() == '\r') part.pop_back();
    const int file = fs::OpenForReading(part);
    if (file < 0) continue;
    const std::int64_t n = fs::Read(file, buffer.data(), 4096);
    if (n > 0) bytes += static_cast<unsigned long long>(n);
    fs::Close(file);
  }
  std::printf("%llu\n", bytes);
  return 0;
}
