#include "safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "temp_dir.h"

namespace kelvanor {
namespace {

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  testing::TempDir dir;
  dir.Write("report.txt", "old report");
  EXPECT_EQ(WriteFileAtomically(dir.path() + "report.txt", "new report\r\n"), std::nullopt);
  EXPECT_EQ(dir.Read("report.txt"), "new report\r\n");
  EXPECT_EQ(dir.List(), "report.txt");
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheFileItReplaces) {
  testing::TempDir dir;
  const std::string path = dir.Write("report.txt", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(WriteFileAtomically(path, "new"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WriteFileAtomically, FailureNamesThePathAndTheReason) {
  testing::TempDir dir;
  dir.Write("file", "x");
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.path() + "missing/report.txt", dir.path() + "missing/report.txt: No such file or directory"},
      {dir.path() + "file/report.txt", dir.path() + "file/report.txt: Not a directory"},
      {dir.path() + "dir/", dir.path() + "dir/: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WriteFileAtomically(c.path, "report"), c.message);
  }
  EXPECT_EQ(dir.List(), "file");
}

// A full disk, simulated by a file size limit in a child process: the old
// report survives and the temporary file is gone.
TEST(WriteFileAtomically, WriteFailingMidwayKeepsTheOldFile) {
  testing::TempDir dir;
  const std::string path = dir.Write("report.txt", "old report");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto error = WriteFileAtomically(path, std::string(100000, 'x'));
    ::_exit(error == path + ": File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(dir.Read("report.txt"), "old report");
  EXPECT_EQ(dir.List(), "report.txt");
}

}  // namespace
}  // namespace kelvanor
