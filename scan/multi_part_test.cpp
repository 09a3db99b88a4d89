// Models whose sub-models are embedded in one multi-part file.
#include <gtest/gtest.h>

#include "model_scan.h"
#include "scan_test_helpers.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using Names = std::vector<std::string>;

using testing::Ref;

// Keeps only the model names; every other observer call is left to SilentObserver.
class NameRecorder : public SilentObserver {
 public:
  void ShowModelName(std::string_view name) override { names.emplace_back(name); }
  Names names;
};

class MultiPartTest : public ::testing::Test {
 protected:
  // Five library parts, each only a "0 Part <number>" description line.
  void SetUp() override {
    for (const char* part : {"3001", "3003", "3004", "3005", "3024"})
      dir.Write(std::string("lib/parts/") + part + ".dat", CrLf({std::string("0 Part ") + part}));
  }
  // Scans models/<main> and returns "name xcount" per part in table order.
  std::string Scan(const std::string& main) {
    scan = std::make_unique<ModelScan>(dir.path() + "lib/", dir.path() + "models/", observer);
    EXPECT_TRUE(scan->Run(dir.path() + "models/" + main));
    return testing::TableText(*scan);
  }
  Names Read() const { return testing::ModelsReadBelow(*scan, dir.path()); }

  testing::TempDir dir;
  NameRecorder observer;
  std::unique_ptr<ModelScan> scan;
};

// car.ldr references wheel.ldr three times in three letter cases, and each reference reads the
// wheel section again. That gives 3003 and 3024 three each, for a total of 1 + 3 + 3 = 7. NOFILE
// closes the wheel section, and spare.ldr is never referenced, so its 3005 is never counted.
TEST_F(MultiPartTest, CountsFollowUseNotText) {
  dir.Write("models/car.mpd",
            CrLf({"0 FILE car.ldr", "0 Racing Car", "0 Name: car.ldr", Ref("wheel.ldr"), Ref("Wheel.LDR"),
                  Ref("3001.dat"), Ref("WHEEL.ldr"), "0 FILE wheel.ldr", "0 Wheel", Ref("3003.dat"), Ref("3024.dat"),
                  "0 NOFILE", "0 FILE spare.ldr", "0 Unused", Ref("3005.dat")}));
  EXPECT_EQ(Scan("car.mpd"), "3001.dat x1, 3003.dat x3, 3024.dat x3");
  EXPECT_EQ(scan->total_parts(), 7);
  EXPECT_EQ(observer.names, Names{"Racing Car"});
  // Read() names an embedded section as "file > section", once per time it was read.
  EXPECT_EQ(Read(), (Names{"models/car.mpd > car.ldr", "models/car.mpd > wheel.ldr", "models/car.mpd > wheel.ldr",
                           "models/car.mpd > wheel.ldr"}));
}

// The reference before the first FILE line is not counted, and the first section, house.ldr, is
// the main model. The two floors each read two walls, giving 3024 × 2 and 3001 and 3004 × 4. 3024
// comes first because floor counts it before its walls are read.
TEST_F(MultiPartTest, NestedSubModelsAndTextBeforeTheFirstFile) {
  dir.Write("models/house.ldr",
            CrLf({"0 Some editors write text first", Ref("3005.dat"), "0 FILE house.ldr", "0 House", Ref("floor.ldr"),
                  Ref("floor.ldr"), "0 FILE floor.ldr", Ref("wall.ldr"), Ref("wall.ldr"), Ref("3024.dat"),
                  "0 FILE wall.ldr", Ref("3001.dat"), Ref("3004.dat")}));
  EXPECT_EQ(Scan("house.ldr"), "3024.dat x2, 3001.dat x4, 3004.dat x4");
  EXPECT_EQ(observer.names, Names{"House"});
}

// s\3001.DAT matches the section "S/3001.dat" despite the different slash and case. That section
// is read instead of being counted as a part, so 3003 counts 2.
TEST_F(MultiPartTest, EmbeddedFilesShadowLibraryFiles) {
  dir.Write("models/m.mpd", CrLf({"0 FILE m.ldr", Ref("3001.dat"), Ref("s\\3001.DAT"), "0 FILE S/3001.dat",
                                  "0 My own brick", Ref("3003.dat"), Ref("3003.dat")}));
  EXPECT_EQ(Scan("m.mpd"), "3001.dat x1, 3003.dat x2");

  dir.Write("models/n.mpd", CrLf({"0 FILE n.ldr", Ref("3001.dat"), "0 FILE 3001.dat", Ref("3004.dat")}));
  // An embedded 3001.dat replaces the library part of the same name, so only its 3004 is counted.
  EXPECT_EQ(Scan("n.mpd"), "3004.dat x1");
}

// Self references (MAIN.LDR, a.ldr) and references back up the chain are skipped. The reference to
// loop.mpd itself is neither read nor counted, so each section is read once.
TEST_F(MultiPartTest, CyclesBetweenEmbeddedFilesEnd) {
  dir.Write("models/loop.mpd",
            CrLf({"0 FILE main.ldr", Ref("a.ldr"), Ref("MAIN.LDR"), Ref("loop.mpd"), "0 FILE a.ldr", Ref("3001.dat"),
                  Ref("b.ldr"), Ref("a.ldr"), "0 FILE b.ldr", Ref("3003.dat"), Ref("a.ldr"), Ref("main.ldr")}));
  EXPECT_EQ(Scan("loop.mpd"), "3001.dat x1, 3003.dat x1");
  EXPECT_EQ(Read(), (Names{"models/loop.mpd > main.ldr", "models/loop.mpd > a.ldr", "models/loop.mpd > b.ldr"}));
}

TEST_F(MultiPartTest, MultiPartSubModelFileOfAPlainModel) {
  dir.Write("models/engine.mpd", CrLf({"0 FILE engine.ldr", "0 Engine", Ref("piston.ldr"), Ref("piston.ldr"),
                                       "0 FILE piston.ldr", Ref("3005.dat")}));
  dir.Write("models/main.ldr", CrLf({"0 Truck", Ref("engine.mpd"), Ref("3001.dat"), Ref("piston.ldr"),
                                     Ref("engine.mpd"), Ref("piston.ldr")}));
  // Before engine.mpd is read nothing names piston.ldr, so the first reference
  // to it in main.ldr resolves nowhere; so does the second, in the same file.
  EXPECT_EQ(Scan("main.ldr"), "3001.dat x1, 3005.dat x4");
  EXPECT_EQ(observer.names, Names{"Truck"});
}

// An .mpd file in the library's parts folder is counted as a part and not read. kit.ldr is
// therefore defined nowhere and is dropped.
TEST_F(MultiPartTest, MultiPartFileInAPartsFolderIsAPart) {
  dir.Write("lib/parts/kit.mpd", CrLf({"0 FILE kit.ldr", "0 Kit of Parts", Ref("3001.dat")}));
  dir.Write("models/main.ldr", CrLf({Ref("kit.mpd"), Ref("kit.ldr")}));
  EXPECT_EQ(Scan("main.ldr"), "kit.mpd x1");
  // The description is the first line with "0 " cut off, here the FILE line itself.
  EXPECT_EQ(scan->parts()[0].description, "FILE kit.ldr");
}

// sub.ldr and SUB.LDR are the same name; only the first section is used, so 3003 is never counted.
TEST_F(MultiPartTest, FirstDefinitionOfANameWins) {
  dir.Write("models/m.mpd", CrLf({"0 FILE m.ldr", Ref("sub.ldr"), "0 FILE sub.ldr", Ref("3001.dat"), "0 FILE SUB.LDR",
                                  Ref("3003.dat")}));
  EXPECT_EQ(Scan("m.mpd"), "3001.dat x1");
}

}  // namespace
}  // namespace kelvanor
