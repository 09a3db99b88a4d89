/*
 * Exercises ModelScan end to end on a temporary folder that holds a library under ldraw/ and
 * models under models/. Each Scan call builds a new ModelScan over those two folders with the
 * shared RecordingObserver. It then runs it on a main model under models/. The tests check the
 * part table text, the total, the order in which model files were queued for reading, and what the
 * observer was shown. RecordingObserver can also refuse at a chosen event point, which lets a test
 * cancel a scan partway through.
 */
#include "model_scan.h"

#include <gtest/gtest.h>

#include <map>

#include "scan_test_helpers.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using testing::Lf;

using testing::Ref;

// Remembers what the scan showed, and can stop it after a number of lines.
class RecordingObserver : public ScanObserver {
 public:
  void ShowModelName(std::string_view name) override { names.emplace_back(name); }
  void ShowPartCount(std::int64_t total) override { counts.push_back(total); }
  // Pre-increment makes event_points count the call that refuses as well, and the stop test relies
  // on that (stop + 1). With stop_after 0 the very first call already returns false.
  bool KeepGoing() override { return ++event_points <= stop_after; }

  std::vector<std::string> names;
  std::vector<std::int64_t> counts;
  int event_points = 0;
  // 1 << 30 is far above any count these scans reach, so by default the observer never stops a
  // scan.
  int stop_after = 1 << 30;
};

// A library under root/ldraw/ and models under root/models/.
class ScanTest : public ::testing::Test {
 protected:
  // Writes a three-line CRLF part file: the description comment, then either a BFC CERTIFY CCW
  // line or an author line when bfc is false, then one drawing line. It returns whatever dir.Write
  // returns.
  std::string Part(std::string_view relative, std::string_view description, bool bfc = true) {
    return dir.Write("ldraw/" + std::string(relative),
                     CrLf({"0 " + std::string(description), bfc ? "0 BFC CERTIFY CCW" : "0 Author: x",
                           "4 16 1 1 0 0 1 0 1 0 0 0 0 0"}));
  }
  std::string Model(std::string_view relative, std::string_view contents) {
    return dir.Write("models/" + std::string(relative), contents);
  }
  // A new ModelScan is built on every call, so results from an earlier Scan in the same test are
  // replaced, not added to.
  bool Scan(const std::string& main = "main.ldr") {
    scan = std::make_unique<ModelScan>(dir.path() + "ldraw/", dir.path() + "models/", observer);
    return scan->Run(dir.path() + "models/" + main);
  }
  std::string Table() const { return testing::TableText(*scan); }
  std::vector<std::string> QueueNames() const { return testing::ModelsReadBelow(*scan, dir.path()); }

  testing::TempDir dir;
  RecordingObserver observer;
  std::unique_ptr<ModelScan> scan;
};

// The two spellings of 3001 merge into one row and missing.dat is dropped, which gives a total of
// 3. The observer is shown the running total once per counted reference: 1, 2, 3.
TEST_F(ScanTest, CountsPartsAndReadsEachHeaderOnce) {
  Part("parts/3001.dat", "Brick  2 x  4");
  Part("parts/3003.dat", "Brick  2 x  2", false);
  Model("main.ldr", CrLf({"0 Pyramid", Ref("3001.dat"), Ref("3003.dat"), Ref("3001.DAT"), Ref("missing.dat")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Table(), "3001.dat x2, 3003.dat x1");
  EXPECT_EQ(scan->total_parts(), 3);
  EXPECT_EQ(observer.counts, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(scan->parts()[0].description, "Brick  2 x  4");
  EXPECT_TRUE(scan->parts()[0].bfc);
  EXPECT_EQ(scan->parts()[1].description, "Brick  2 x  2");
  EXPECT_FALSE(scan->parts()[1].bfc);
}

// Covers parts/, parts/s/, p/, p/48/, the library's models/, and the folder beside the main model.
// Where a name exists in two of these places, the expected results show which one is used.
TEST_F(ScanTest, LooksInTheSixPlacesInOrder) {
  Part("parts/3001.dat", "Brick");
  Part("parts/s/3001s01.dat", "~Brick Sub");
  Part("p/4-4cyli.dat", "Cylinder");
  Part("p/48/1-12chrd.dat", "Chord");
  Part("models/both.ldr", "in models");  // also a part: models wins
  Part("parts/both.ldr", "in parts");
  Part("parts/near.dat", "Near Part");  // also next to the model: parts wins
  Model("near.dat", CrLf({Ref("3001.dat")}));
  Model("both.ldr", CrLf({Ref("3001.dat")}));
  Model("sub.ldr", CrLf({Ref("3001.dat")}));
  Model("main.ldr", CrLf({"0 Main", Ref("both.ldr"), Ref("near.dat"), Ref("sub.ldr"), Ref("s\\3001s01.dat"),
                          Ref("3001s01.dat"), Ref("4-4cyli.dat"), Ref("1-12chrd.dat")}));
  ASSERT_TRUE(Scan());
  // both.ldr resolves under models/ and is read from there: its own file
  // (a part header) references nothing, so only sub.ldr adds 3001.
  EXPECT_EQ(Table(), "near.dat x1, s\\3001s01.dat x1, 3001s01.dat x1, 4-4cyli.dat x1, 1-12chrd.dat x1, 3001.dat x1");
  // near.dat is not queued because the copy in parts/ wins over the model beside main. both.ldr is
  // queued from ldraw/models/, so a file found in the library's models/ is read as a model, not
  // counted.
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"models/main.ldr", "ldraw/models/both.ldr", "models/sub.ldr"}));
}

// Upper-case folder names (PARTS, P) and file names are still found. Sub.LDR serves sub.ldr, so
// ls00.dat is met once in main and once in sub.
TEST_F(ScanTest, FindsFilesWhateverTheirLetterCase) {
  dir.Write("ldraw/PARTS/LS00.dat", CrLf({"0 ~Moved to LS01"}));
  dir.Write("ldraw/P/48/1-12CHRD.DAT", CrLf({"0 Chord"}));
  Model("Sub.LDR", CrLf({Ref("ls00.dat")}));
  Model("main.ldr", CrLf({Ref("ls00.dat"), Ref("1-12chrd.dat"), Ref("sub.ldr")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Table(), "ls00.dat x2, 1-12chrd.dat x1");
}

// s\3001s01.dat and S\3001S01.DAT share a row. 3001s01.dat gets its own row even though it finds
// the same file.
TEST_F(ScanTest, NamesAreComparedAsWrittenNotByTheFileFound) {
  Part("parts/s/3001s01.dat", "~Brick Sub");
  Model("main.ldr", CrLf({Ref("s\\3001s01.dat"), Ref("3001s01.dat"), Ref("S\\3001S01.DAT")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Table(), "s\\3001s01.dat x2, 3001s01.dat x1");
}

// Each reference reads its sub-model again. axle is read twice and wheel 2 × 2 = 4 times, so 3004
// counts 2 and 3003 counts 4, for a total of 1 + 2 + 4 = 7. Only the main model's first line is
// shown as a name.
TEST_F(ScanTest, SubModelsAreReadAfterTheirFileOncePerReference) {
  Part("parts/3001.dat", "Brick");
  Part("parts/3003.dat", "Small Brick");
  Part("parts/3004.dat", "Tiny Brick");
  Model("wheel.ldr", CrLf({"0 Wheel", Ref("3003.dat")}));
  Model("axle.ldr", Lf({Ref("wheel.ldr"), Ref("wheel.ldr"), Ref("3004.dat")}));
  Model("main.ldr", CrLf({"0 Car", Ref("axle.ldr"), Ref("3001.dat"), Ref("axle.ldr")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(QueueNames(),
            (std::vector<std::string>{"models/main.ldr", "models/axle.ldr", "models/axle.ldr", "models/wheel.ldr",
                                      "models/wheel.ldr", "models/wheel.ldr", "models/wheel.ldr"}));
  // 3001 is met in main.ldr before the sub-models are read.
  EXPECT_EQ(Table(), "3001.dat x1, 3004.dat x2, 3003.dat x4");
  EXPECT_EQ(scan->total_parts(), 7);
  EXPECT_EQ(observer.names, std::vector<std::string>{"Car"});
}

// sub\inner.ldr is found under models/sub/. deeper.ldr, which sits beside inner.ldr, is not, so
// only inner's 3001 counts.
TEST_F(ScanTest, SubModelsAreLookedUpBesideTheMainModelOnly) {
  Part("parts/3001.dat", "Brick");
  Model("sub/inner.ldr", CrLf({Ref("3001.dat"), Ref("deeper.ldr")}));
  Model("sub/deeper.ldr", CrLf({Ref("3001.dat")}));
  Model("main.ldr", CrLf({Ref("sub\\inner.ldr")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Table(), "3001.dat x1");
}

// Traced: main queues a and self, and its own main.ldr is skipped. a queues b. b skips a and main
// but queues self. self skips SELF.ldr each time. So 3001 counts once each for a, self, b and self
// again, giving 4. Only a file already on the path back to main is skipped.
TEST_F(ScanTest, ReferenceCyclesEndAndSkipOnlyTheRepeat) {
  Part("parts/3001.dat", "Brick");
  Model("self.ldr", CrLf({Ref("3001.dat"), Ref("SELF.ldr")}));
  Model("a.ldr", CrLf({Ref("3001.dat"), Ref("b.ldr")}));
  Model("b.ldr", CrLf({Ref("3001.dat"), Ref("a.ldr"), Ref("main.ldr"), Ref("self.ldr")}));
  Model("main.ldr", CrLf({Ref("a.ldr"), Ref("self.ldr"), Ref("main.ldr")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"models/main.ldr", "models/a.ldr", "models/self.ldr",
                                                    "models/b.ldr", "models/self.ldr"}));
  EXPECT_EQ(Table(), "3001.dat x4");
}

// The first line gives the name only when it is a "0" comment, after one optional leading space
// and a byte order mark. Two characters are always cut, so "0Car" gives "ar". "0" alone gives no
// name at all.
TEST_F(ScanTest, TheMainModelsFirstLineNamesTheModel) {
  Part("parts/3001.dat", "Brick");
  struct Case {
    const char* name;
    std::string main;
    std::vector<std::string> shown;
  } cases[] = {
      {"comment", CrLf({"0 Car Model", "0 Other"}), {"Car Model"}},
      {"leading space", CrLf({" 0 Car Model"}), {"Car Model"}},
      {"two characters cut", CrLf({"0Car"}), {"ar"}},
      {"empty name", CrLf({"0 "}), {""}},
      {"too short", CrLf({"0", "0 Later"}), {}},
      {"reference first", CrLf({Ref("3001.dat"), "0 Later"}), {}},
      {"empty line first", CrLf({"", "0 Later"}), {}},
      {"plain text", CrLf({"Car Model"}), {}},
      {"byte order mark", "\xEF\xBB\xBF" + CrLf({"0 Marked"}), {"Marked"}},
      {"sub-model never names", CrLf({Ref("sub.ldr")}), {}},
  };
  // Written once before the loop; only the last case references it.
  Model("sub.ldr", CrLf({"0 Sub Model"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the observer keeps each case's names apart from the earlier scans.
    observer = RecordingObserver{};
    Model("main.ldr", c.main);
    ASSERT_TRUE(Scan());
    EXPECT_EQ(observer.names, c.shown);
  }
}

// An empty main model still asks the observer once and succeeds. A missing main model also
// succeeds, with nothing counted.
TEST_F(ScanTest, EmptyOrMissingMainModelCountsNothing) {
  Model("main.ldr", "");
  ASSERT_TRUE(Scan());
  EXPECT_TRUE(scan->parts().empty());
  EXPECT_EQ(observer.event_points, 1);
  ASSERT_TRUE(Scan("missing.ldr"));
  EXPECT_TRUE(scan->parts().empty());
  EXPECT_EQ(scan->total_parts(), 0);
}

TEST_F(ScanTest, StopsAtTheFirstEventPointThatSaysSo) {
  Part("parts/3001.dat", "Brick");
  Model("sub.ldr", CrLf({Ref("3001.dat"), Ref("3001.dat")}));
  Model("main.ldr", CrLf({"0 Main", Ref("sub.ldr"), Ref("3001.dat")}));
  ASSERT_TRUE(Scan());
  const int all = observer.event_points;
  EXPECT_GE(all, 4 + 3);  // at least one before every line read
  EXPECT_EQ(scan->total_parts(), 3);
  // Refusing at each point in turn: Run must return false, ask no further after the refusal, and
  // leave the total below the full 3.
  for (int stop = 0; stop < all; ++stop) {
    SCOPED_TRACE(stop);
    observer = RecordingObserver{};
    observer.stop_after = stop;
    EXPECT_FALSE(Scan());
    EXPECT_EQ(observer.event_points, stop + 1);
    EXPECT_LT(scan->total_parts(), 3);
  }
}

// The empty model folder is tested through the process's working directory. The scan runs relative
// to models/, and sub.ldr is still found there.
TEST_F(ScanTest, EmptyModelFolderMeansTheCurrentFolder) {
  Part("parts/3001.dat", "Brick");
  Model("sub.ldr", CrLf({Ref("3001.dat")}));
  Model("main.ldr", CrLf({Ref("sub.ldr")}));
  // getcwd returns null when the path does not fit in 4096 bytes, and ASSERT_NE stops the test
  // before chdir.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir((dir.path() + "models").c_str()), 0);
  ModelScan relative(dir.path() + "ldraw/", "", observer);
  const bool done = relative.Run("main.ldr");
  // The old folder is restored before the assertions, because a failing ASSERT returns early and
  // would otherwise leave the process inside the temporary folder.
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_TRUE(done);
  ASSERT_EQ(relative.parts().size(), 1u);
  EXPECT_EQ(relative.parts()[0].count, 1);
}

}  // namespace
}  // namespace kelvanor
