#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <future>
#include <iterator>

#include "safe_file.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

TEST(WriteFileAtomically, KeepsThePermissionsOfTheFileItReplaces) {
  testing::TempDir dir;
  const std::string path = dir.Write("report.txt", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(WriteFileAtomically(path, "new"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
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

// Where the path leads decides what is written: the file a link names, or a
// FIFO or device itself, never a new file put in place of the link or node.
TEST(WriteFileAtomically, FollowsLinksToTheFileTheyName) {
  testing::TempDir dir;
  dir.Write("real.txt", "old");
  ASSERT_EQ(::mkdir((dir.path() + "sub").c_str(), 0755), 0);
  struct Case {
    const char* link;
    const char* to;
    const char* written;  // the file that must hold the new text
  } cases[] = {
      {"link.txt", "real.txt", "real.txt"},
      {"chain.txt", "link.txt", "real.txt"},
      {"sub/up.txt", "../real.txt", "real.txt"},
      {"dangling.txt", "sub/new.txt", "sub/new.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(::symlink(c.to, (dir.path() + c.link).c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(dir.path() + c.link, std::string("via ") + c.link), std::nullopt);
    EXPECT_EQ(dir.Read(c.written), std::string("via ") + c.link);
    struct stat st {};
    ASSERT_EQ(::lstat((dir.path() + c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_EQ(dir.List(), "chain.txt dangling.txt link.txt real.txt sub");
  EXPECT_EQ(dir.List("sub"), "new.txt up.txt");
}

TEST(WriteFileAtomically, LinkLoopAndFolderAreErrors) {
  testing::TempDir dir;
  ASSERT_EQ(::symlink("b", (dir.path() + "a").c_str()), 0);
  ASSERT_EQ(::symlink("a", (dir.path() + "b").c_str()), 0);
  ASSERT_EQ(::mkdir((dir.path() + "folder").c_str(), 0755), 0);
  EXPECT_EQ(WriteFileAtomically(dir.path() + "a", "x"), dir.path() + "a: Too many levels of symbolic links");
  EXPECT_EQ(WriteFileAtomically(dir.path() + "folder", "x"), dir.path() + "folder: Is a directory");
  EXPECT_EQ(dir.List(), "a b folder");
}

TEST(WriteFileAtomically, WritesIntoAFifoItselfAndReportsADeviceThatFails) {
  testing::TempDir dir;
  const std::string fifo = dir.path() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] {
    std::ifstream in(fifo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_EQ(WriteFileAtomically(fifo, "through the pipe"), std::nullopt);
  EXPECT_EQ(reader.get(), "through the pipe");
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.List(), "fifo");

  ASSERT_EQ(::symlink("/dev/full", (dir.path() + "full").c_str()), 0);
  EXPECT_EQ(WriteFileAtomically("/dev/full", "x"), "/dev/full: No space left on device");
  EXPECT_EQ(WriteFileAtomically(dir.path() + "full", "x"), dir.path() + "full: No space left on device");
}

}  // namespace
}  // namespace kelvanor
