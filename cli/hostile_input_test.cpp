// GCC 12 at -O3 warns falsely (-Wrestrict, its bug 105651) about
// "text" + std::to_string(n), which these tests use for names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// kelvanor-cli on hostile files, awkward paths and failing disks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "run_program.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using testing::ProgramResult;
using testing::Ref;

// Runs as nobody when we are root, who may read and write anything.
ProgramResult RunUnprivileged(std::vector<std::string> args) {
  std::string program = KELVANOR_CLI;
  // As root the program could read the chmod 0 file used below, so it runs through setpriv with
  // uid and gid 65534 and no supplementary groups.
  if (::geteuid() == 0) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  return testing::RunProgram(program, args, {{"LDRAWDIR", std::nullopt}});
}

class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3001 carries a BFC CERTIFY line and 3003 has none, which is why the rows below show bfc Yes
    // for 3001 and No for 3003.
    dir.Write("lib/parts/3001.dat", CrLf({"0 Brick  2 x  4", "0 BFC CERTIFY CCW"}));
    dir.Write("lib/parts/3003.dat", CrLf({"0 Brick  2 x  2"}));
  }
  ProgramResult Cli(std::vector<std::string> args) {
    // -L goes first, so every test uses the temporary library.
    args.insert(args.begin(), {"-L", dir.path() + "lib"});
    return testing::RunProgram(KELVANOR_CLI, args, {{"LDRAWDIR", std::nullopt}, {"SOURCE_DATE_EPOCH", "1"}});
  }
  testing::TempDir dir;
};

TEST_F(HostileInputTest, GarbageHugeLinesAndEmptyLinesAreScannedInBoundedMemory) {
  std::string garbage;
  std::uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A linear congruential step; the top byte of each state gives pseudo-random bytes that are
    // the same on every run.
    x = x * 1103515245 + 12345;
    garbage.push_back(static_cast<char>(x >> 24));  // NUL bytes, invalid UTF-8, stray line ends
  }
  dir.Write("m/garbage.ldr", garbage + "\n" + Ref("3001.dat") + "\n");
  // Two 50 MiB lines: a reference whose name is 52,428,800 'x' characters, and a line of one
  // repeated high-bit byte, each near the memory bound checked below.
  dir.Write("m/long.ldr",
            Ref(std::string(50 << 20, 'x')) + "\r\n" + std::string(50 << 20, '\xE9') + "\n" + Ref("3001.dat") + "\n");
  // Two million empty lines come before the single reference.
  dir.Write("m/empty.ldr", std::string(2000000, '\n') + Ref("3003.dat") + "\n");
  dir.Write("lib/parts/junk.dat", garbage);
  dir.Write("m/main.ldr", CrLf({"0 Hostile", Ref("garbage.ldr"), Ref("long.ldr"), Ref("empty.ldr"), Ref("junk.dat")}));
  const ProgramResult r = Cli({"-f", "csv", dir.path() + "m/main.ldr"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 3001 is counted twice, once from garbage.ldr and once from long.ldr, with colour code 16 and
  // no colour name.
  EXPECT_NE(r.out.find("\r\n3001,Brick  2 x  4,16,,2,Yes\r\n"), std::string::npos) << r.out.substr(0, 500);
  EXPECT_NE(r.out.find("\r\n3003,Brick  2 x  2,16,,1,No\r\n"), std::string::npos);
  // junk.dat holds only the noise bytes, yet it still appears as a row.
  EXPECT_NE(r.out.find("\r\njunk,"), std::string::npos);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own memory would count too
  // A resident peak under 64 MiB, while long.ldr holds two 50 MiB lines, means neither line is
  // kept whole.
  EXPECT_LT(r.max_rss_kib, 64 * 1024);
#endif
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves far more address space than any limit
// Part numbers of a million characters (empty path parts are skipped) under
// an address-space limit: memory runs out, and that is an error, not an abort.
TEST_F(HostileInputTest, OutOfMemoryIsAnErrorAndKeepsTheOldReport) {
  dir.Write("lib/parts/s/3001s01.dat", CrLf({"0 Sub-part"}));
  std::string model;
  // The names differ only in their runs of slashes, 1,000,000 to 1,000,007 long, so all eight are
  // distinct strings.
  for (int i = 0; i < 8; ++i) model += Ref("s" + std::string(1000000 + i, '/') + "3001s01.dat") + "\n";
  dir.Write("m/long.ldr", model);
  dir.Write("out/report.txt", "old report");
  const std::vector<std::string> args = {
      KELVANOR_CLI, "-q", "-L", dir.path() + "lib", "-o", dir.path() + "out/report.txt", dir.path() + "m/long.ldr"};
  // prlimit caps the address space at 40,000,000 bytes.
  std::vector<std::string> limited = {"--as=40000000"};
  limited.insert(limited.end(), args.begin(), args.end());
  // MALLOC_ARENA_MAX=1 keeps glibc to one malloc arena, so extra arenas do not use up the limited
  // address space.
  const ProgramResult r = testing::RunProgram("/usr/bin/prlimit", limited, {{"MALLOC_ARENA_MAX", "1"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvanor-cli: out of memory\n");
  EXPECT_EQ(dir.Read("out/report.txt"), "old report");
  // Only report.txt remains, so no temporary file is left after the failure.
  EXPECT_EQ(dir.List("out"), "report.txt");
  // Without the limit the same run succeeds: memory was all it lacked.
  const ProgramResult unlimited = testing::RunProgram(args[0], {args.begin() + 1, args.end()});
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
  // Eight references to the one sub-part give 8.
  EXPECT_NE(dir.Read("out/report.txt").find("Total parts: 8\r\n"), std::string::npos);
}
#endif

#ifndef __SANITIZE_ADDRESS__
// The parts list with pictures of a part in 2,000 colours, each picture
// noise that compresses badly: the page is larger than the address space
// the program may use, and still comes out whole, as the pictures go to a
// temporary file and then into the page one by one.
TEST_F(HostileInputTest, PicturesLargerThanMemoryMakeAWholePage) {
  std::string noise = "0 Noise\r\n";
  std::uint32_t seed = 1;
  for (int i = 0; i < 192; ++i) {
    for (int j = 0; j < 192; ++j) {
      seed = seed * 1664525 + 1013904223;
      char quad[160];
      // Each 10 by 10 quad of the 192 by 192 grid takes its colour from the generator's state, so
      // neighbouring quads differ and the picture compresses poorly.
      std::snprintf(quad, sizeof quad, "4 0x2%06X %d 0 %d %d 0 %d %d 0 %d %d 0 %d\r\n", seed >> 8, i * 10, j * 10,
                    i * 10 + 10, j * 10, i * 10 + 10, j * 10 + 10, i * 10, j * 10 + 10);
      noise += quad;
    }
  }
  dir.Write("lib/parts/noise.dat", noise);
  std::string model = "0 Noise in 2,000 colours\r\n";
  for (int k = 0; k < 2000; ++k) {
    char line[80];
    // Model line k uses colour k, giving 2,000 distinct colours of the same part.
    std::snprintf(line, sizeof line, "1 0x2%06X 0 0 0 1 0 0 0 1 0 0 0 1 noise.dat\r\n", k);
    model += line;
  }
  dir.Write("m/noise.ldr", model);
  // 67,108,864 bytes: both the address-space limit and the size the page must exceed.
  constexpr std::size_t kLimit = 64 << 20;
  const ProgramResult r =
      testing::RunProgram("/usr/bin/prlimit",
                          {"--as=" + std::to_string(kLimit), KELVANOR_CLI, "-q", "-L", dir.path() + "lib", "-f", "html",
                           "-o", dir.path() + "m/noise.html", dir.path() + "m/noise.ldr"},
                          {{"MALLOC_ARENA_MAX", "1"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = dir.Read("m/noise.html");
  EXPECT_GT(page.size(), kLimit);
  std::size_t pictures = 0;
  // Counts occurrences of the embedded picture prefix; at moves one past each hit so the next
  // search starts after it.
  for (std::size_t at = 0; (at = page.find("src=\"data:image/png;base64,iVBORw0KGgo", at)) != std::string::npos; ++at)
    ++pictures;
  EXPECT_EQ(pictures, 2000u);
  // The page ends with its closing tag, so it was not cut short.
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// A name costs a few dozen bytes however many there are: 400,000 distinct
// names took 80 MB when each cost 200 bytes.
TEST_F(HostileInputTest, ManyDistinctNamesTakeLittleMemory) {
  std::string model;
  char line[16];
  for (std::uint32_t i = 0; i < 400000; ++i) {
    // 7919 is odd, so multiplying by it is a bijection modulo 2^24, and the 400,000 six-digit hex
    // names are all distinct.
    std::snprintf(line, sizeof line, "1 %06x\n", (i * 7919u) & 0xFFFFFF);
    model += line;
  }
  model += Ref("3001.dat") + "\n";
  dir.Write("m/names.ldr", model);
  const ProgramResult r = Cli({"-f", "csv", dir.path() + "m/names.ldr"});
  EXPECT_EQ(r.status, 0) << r.err;
  // None of the names resolves, so the only row is 3001.
  EXPECT_EQ(r.out, "part,description,colour_code,colour,count,bfc\r\n3001,Brick  2 x  4,16,,1,Yes\r\n");
  EXPECT_LT(r.max_rss_kib, 40 * 1024);
}
#endif

TEST_F(HostileInputTest, UnusableLibraryFilesCountAsAbsent) {
  // lib/p holds a second 3001.dat, and the program uses it once lib/parts/3001.dat cannot be read.
  dir.Write("lib/p/3001.dat", CrLf({"0 Readable Stand-in"}));
  const std::string locked = dir.Write("lib/parts/3001.dat", CrLf({"0 Locked"}));
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // A directory named like a part, and next a symlink that points at itself; neither can be opened
  // as a file.
  dir.MakeDir("lib/parts/folder.dat");
  ASSERT_EQ(::symlink("loop.dat", (dir.path() + "lib/parts/loop.dat").c_str()), 0);
  dir.Write("m/main.ldr", CrLf({Ref("3001.dat"), Ref("folder.dat"), Ref("loop.dat"), Ref("3003.dat")}));
  // Lets the unprivileged user enter the temporary directory.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const ProgramResult r = RunUnprivileged({"-L", dir.path() + "lib", "-f", "csv", dir.path() + "m/main.ldr"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only 3001 from lib/p and 3003 appear; the locked, directory and looping names produce no rows.
  EXPECT_EQ(r.out,
            "part,description,colour_code,colour,count,bfc\r\n3001,Readable Stand-in,16,,1,No\r\n3003,Brick  2 x  "
            "2,16,,1,No\r\n");

  // A library folder that is not there: nothing resolves, the run still ends well.
  dir.Write("m/sub.ldr", CrLf({Ref("3001.dat")}));
  dir.Write("m/top.ldr", CrLf({Ref("sub.ldr")}));
  const ProgramResult none =
      testing::RunProgram(KELVANOR_CLI, {"-L", dir.path() + "nowhere", dir.path() + "m/top.ldr"});
  EXPECT_EQ(none.status, 0);
  // Status 0 with Total parts: 0 means a missing library folder is not an error.
  EXPECT_NE(none.out.find("\r\nTotal parts: 0\r\n"), std::string::npos);
}

TEST_F(HostileInputTest, AwkwardPathsReachTheFileSystemUnchanged) {
  // Spaces, a non-ASCII letter, quotes and $(...) in the folder, backticks and a leading dash in
  // the file name; if a path went through a shell, the touch commands would create the files
  // checked for at the end.
  const std::string folder = dir.MakeDir("my dir/Café \"q\" $(touch pwned)");
  const std::string model = folder + "-model `touch pwned2`.ldr";
  dir.Write("my dir/Café \"q\" $(touch pwned)/-model `touch pwned2`.ldr", CrLf({"0 Awkward", Ref("3001.dat")}));
  // The report name holds a semicolon followed by another command.
  const std::string report = folder + "-report; rm -rf x.txt";
  // -- ends the options before the model path.
  const ProgramResult r = Cli({"-o", report, "--", model});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string written = dir.Read("my dir/Café \"q\" $(touch pwned)/-report; rm -rf x.txt");
  // The first report line holds the model path exactly as given.
  EXPECT_EQ(written.substr(0, written.find("\r\n")), "Parts list for LDraw file " + model);
  EXPECT_NE(written.find("\r\nTotal parts: 1\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "pwned"));
  // pwned would appear in the temporary directory and pwned2 in the current directory; neither
  // exists.
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(HostileInputTest, WriteFailingMidwayKeepsTheOldReport) {
  std::vector<std::string> lines = {"0 Big"};
  for (int i = 0; i < 300; ++i) {
    // 300 parts make a report well over the 4,096-byte file size limit set below.
    dir.Write("lib/parts/p" + std::to_string(i) + ".dat", CrLf({"0 Part number " + std::to_string(i)}));
    lines.push_back(Ref("p" + std::to_string(i) + ".dat"));
  }
  std::string model;
  for (const auto& l : lines) model += l + "\r\n";
  dir.Write("m/big.ldr", model);
  dir.Write("out/report.txt", "old report");
  const ProgramResult r =
      testing::RunProgram("/usr/bin/prlimit", {"--fsize=4096", KELVANOR_CLI, "-L", dir.path() + "lib", "-o",
                                               dir.path() + "out/report.txt", dir.path() + "m/big.ldr"});
  EXPECT_EQ(r.status, 1);
  // The error names the report path, followed by the system message for the size limit.
  EXPECT_EQ(r.err, "kelvanor-cli: " + dir.path() + "out/report.txt: File too large\n");
  EXPECT_EQ(dir.Read("out/report.txt"), "old report");
  // The old report is untouched and no temporary file remains.
  EXPECT_EQ(dir.List("out"), "report.txt");
}

// Killed at any moment, the report is the old one or the whole new one.
TEST_F(HostileInputTest, KilledWhileWritingLeavesNoMix) {
  std::string model;
  for (int i = 0; i < 3000; ++i) {
    dir.Write("lib/parts/q" + std::to_string(i) + ".dat",
              CrLf({"0 A part with a rather long description " + std::to_string(i)}));
    model += Ref("q" + std::to_string(i) + ".dat") + "\r\n";
  }
  dir.Write("m/big.ldr", model);
  dir.MakeDir("out");
  const std::string report = dir.path() + "out/report.txt";
  const std::vector<std::string> args = {"-L", dir.path() + "lib", "-o", report, dir.path() + "m/big.ldr"};
  // A first full run gives the exact bytes a finished report must have; SOURCE_DATE_EPOCH is fixed
  // at 1 so later runs under the same setting can match it byte for byte.
  ASSERT_EQ(testing::RunProgram(KELVANOR_CLI, args, {{"SOURCE_DATE_EPOCH", "1"}}).status, 0);
  const std::string complete = dir.Read("out/report.txt");
  // Over 200,000 bytes, so the write takes long enough to be caught midway.
  ASSERT_GT(complete.size(), 200000u);

  ::setenv("SOURCE_DATE_EPOCH", "1", 1);
  const auto start = std::chrono::steady_clock::now();
  // Times a whole run; SOURCE_DATE_EPOCH is now in this process's environment, which each forked
  // child keeps through execv.
  ASSERT_EQ(testing::RunProgram(KELVANOR_CLI, args).status, 0);
  const auto run_time = std::chrono::steady_clock::now() - start;
  for (int attempt = 0; attempt < 20; ++attempt) {
    dir.Write("out/report.txt", "old report");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // execv takes non-const char pointers; the strings are not changed.
      std::vector<char*> argv = {const_cast<char*>(KELVANOR_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KELVANOR_CLI, argv.data());
      ::_exit(127);
    }
    // Attempt n kills the child after n/20 of a run's time: attempt 0 at once, attempt 10 about
    // halfway, attempt 19 near the end.
    std::this_thread::sleep_for(run_time * attempt / 20);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = dir.Read("out/report.txt");
    // Either outcome passes; a partial or mixed file fails.
    EXPECT_TRUE(now == "old report" || now == complete) << "attempt " << attempt << ": " << now.size() << " bytes";
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace kelvanor
