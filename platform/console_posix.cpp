#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "console.h"

namespace kelvanor::console {

void Prepare() {
  // A full disk or a file size limit must fail the write, not end the
  // program with its temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

std::size_t Columns(std::FILE* terminal) {
  winsize size{};
  if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
  return 80;
}

}  // namespace kelvanor::console
