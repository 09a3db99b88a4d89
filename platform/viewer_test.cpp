#include "viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "temp_dir.h"

namespace kelvanor {
namespace {

// A stand-in xdg-open on PATH writes each argument it gets on a line.
TEST(StartViewer, PassesThePathAsOneArgumentWithoutAShell) {
  testing::TempDir dir;
  const std::string record = dir.path() + "arguments";
  const std::string script =
      dir.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                    ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", (dir.path() + "bin:" + old_path).c_str(), 1);
  const std::string awkward = dir.path() + "-my report $(touch pwned) \"q\" 'x' Café;.txt";
  StartViewer(awkward);
  ::setenv("PATH", old_path.c_str(), 1);
  for (int i = 0; i < 500 && dir.Read("arguments") == "<missing>"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(dir.Read("arguments"), awkward + "\n");
  EXPECT_EQ(dir.Read("pwned"), "<missing>");
}

}  // namespace
}  // namespace kelvanor
