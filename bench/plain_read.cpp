// The floor for a scan: reads a model file whole and the first 4 KiB of each
// given part file, with a plain loop, and does nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_read MODEL PART-LIST\n");
    return 2;
  }
  std::vector<char> buffer(1 << 16);
  unsigned long long bytes = 0;
  const int model = ::open(argv[1], O_RDONLY);
  for (ssize_t n; model >= 0 && (n = ::read(model, buffer.data(), buffer.size())) > 0;) bytes += n;
  if (model >= 0) ::close(model);
  std::ifstream list(argv[2]);
  for (std::string part; std::getline(list, part);) {
    const int fd = ::open(part.c_str(), O_RDONLY);
    if (fd < 0) continue;
    const ssize_t n = ::read(fd, buffer.data(), 4096);
    if (n > 0) bytes += n;
    ::close(fd);
  }
  std::printf("%llu\n", bytes);
  return 0;
}
