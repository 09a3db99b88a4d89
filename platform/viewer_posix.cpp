#include <spawn.h>

#include "viewer.h"

extern char** environ;

namespace kelvanor {

void StartViewer(const std::string& path) {
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return;
  // Its own session, so the viewer outlives us and gets no signals of ours.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string program = "xdg-open";
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
}

}  // namespace kelvanor
