/*
 * Tests how Library::Open builds its search places and how scans use them. A fixture writes an
 * official library under lib/, a user folder custom/ with parts/, parts/s/, p/ and a loose file, a
 * flat/ folder, and a model under models/car/. The tests check which user entries become places
 * and which are left out, and why. They also check that parts from user folders are scanned like
 * library parts and that moved stubs are followed. A plain folder and two zip layouts must give
 * identical scans, and a damaged archive must fail with a message.
 */
#include "library.h"

#include <gtest/gtest.h>

#include "buying_list.h"
#include "colour_table.h"
#include "model_scan.h"
#include "scan_test_helpers.h"
#include "temp_dir.h"
#include "zip_writer.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using testing::Ref;

// A minimal part: its description as the first-line comment, a BFC certification line, and one
// quad in colour 16.
std::string PartFile(std::string_view description) {
  return CrLf({"0 " + std::string(description), "0 BFC CERTIFY CCW", "4 16 1 1 0 0 1 0 1 0 0 0 0 0"});
}

// "folder <- origin" for the user's own places, the fixture's path taken off.
std::string UserPlaces(const Library& library, const std::string& base) {
  std::string text;
  for (const Library::Place& place : library.places()) {
    // rfind with position 0 is a starts-with test. Places whose origin begins with "the " are the
    // ones Open adds for the library and the model, so only the user's entries remain.
    if (place.origin.rfind("the ", 0) == 0) continue;  // the library's and the model's own
    std::string shown = place.shown;
    // Taking off the temporary directory's prefix keeps the expected strings independent of where
    // the fixture lives.
    if (shown.rfind(base, 0) == 0) shown.erase(0, base.size());
    text += shown + " <- " + place.origin + "\n";
  }
  // Left-out entries follow the places, each marked "not " and given its reason. Their folder
  // stays as the user wrote it, apart from the prefix.
  for (const Library::LeftOut& left : library.left_out()) {
    std::string shown = left.folder;
    if (shown.rfind(base, 0) == 0) shown.erase(0, base.size());
    text += "not " + shown + " <- " + left.origin + ": " + left.why + "\n";
  }
  return text;
}

// A library in lib/, a model in models/car/, and the user's folders.
class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() {
    dir.Write("lib/parts/3001.dat", PartFile("Brick  2 x  4"));
    dir.Write("lib/p/stud.dat", PartFile("Stud"));
    dir.Write("lib/LDConfig.ldr", "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\r\n");
    // This deliberately duplicates lib/parts/3001.dat with another description.
    // PartsOfUserFoldersCountLikeAnyOther expects the library's description, so the library's copy
    // wins.
    dir.Write("custom/parts/3001.dat", PartFile("Custom brick that loses to the official one"));
    dir.Write("custom/parts/MyPart.dat", PartFile("My part"));
    dir.Write("custom/parts/s/mysub.dat", PartFile("~My sub-part"));
    dir.Write("custom/p/myprim.dat", PartFile("My primitive"));
    dir.Write("custom/loose.dat", PartFile("Loose in the folder"));
    dir.Write("flat/flat.dat", PartFile("In a flat folder"));
    dir.Write("models/car/car.ldr", CrLf({Ref("3001.dat")}));
  }
  // The last argument is the fixture's directory. The "<HOMEDIR>\\flat" case resolving to flat/
  // depends on it.
  std::unique_ptr<Library> Open(std::vector<SearchEntry> extra, std::string model_dir = "models/car/") {
    std::string error;
    auto library =
        Library::Open({dir.path() + "lib/", "", dir.path() + model_dir, std::move(extra), dir.path()}, error);
    EXPECT_NE(library, nullptr) << error;
    return library;
  }
  testing::TempDir dir;
};

// Each case lists the user's entries and the exact places and left-out lines expected.
TEST_F(LibraryTest, UserFoldersComeAfterTheLibraryEachOnce) {
  struct Case {
    std::string what;
    std::vector<SearchEntry> entries;
    // A folder holding parts/ and p/ yields three places: itself, parts/ and p/. Its parts/s/ is
    // not listed as a place of its own. A missing folder is "not there". An entry with a "<SKIP>"
    // prefix is "skipped" and shown as written. An entry that names a folder already searched is
    // left out as "searched already". This covers the library's PARTS, the model's folder, and
    // "./flat/" after flat. Backslashes become slashes, and ".." is kept as written.
    std::string places;
  } cases[] = {
      {"none", {}, ""},
      {"a folder with parts/ and p/",
       {{dir.path() + "custom", "A"}},
       "custom/ <- A\ncustom/parts/ <- A\ncustom/p/ <- A\n"},
      {"a flat folder, with \\", {{"<HOMEDIR>\\flat", "A"}}, "flat/ <- A\n"},
      {"missing, skipped and searched already",
       {{dir.path() + "nothing", "A"},
        {"<SKIP>" + dir.path() + "flat", "B"},
        {"<LDRAWDIR>PARTS", "C"},
        {"<MODELDIR>", "D"},
        {dir.path() + "flat", "E"},
        {dir.path() + "./flat/", "F"}},
       "flat/ <- E\nnot nothing/ <- A: not there\nnot <SKIP>" + dir.path() +
           "flat <- B: skipped\nnot lib/PARTS/ <- C: searched already\nnot models/car/ <- D: searched already\nnot "
           "./flat/ <- F: searched already\n"},
      {"the library's own folder is the user's to name; its parts/ is searched already",
       {{"<LDRAWDIR>", "A"}},
       "lib/ <- A\n"},
      {"a folder beside the model's",
       {{"<MODELDIR>..\\..\\custom\\parts", "A"}},
       "models/car/../../custom/parts/ <- A\n"},
  };
  // Every case opens its own library, so entries from one case never count as already searched in
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto library = Open(c.entries);
    EXPECT_EQ(UserPlaces(*library, dir.path()), c.places);
  }
}

TEST_F(LibraryTest, PartsOfUserFoldersCountLikeAnyOther) {
  // The names differ in case from the files, and one names its subfolder with a backslash.
  // loose.dat sits in custom/ itself, and nowhere.dat exists nowhere.
  dir.Write("models/car/car.ldr", CrLf({Ref("3001.dat"), Ref("mypart.DAT"), Ref("s\\MySub.dat"), Ref("myprim.dat"),
                                        Ref("loose.dat"), Ref("flat.dat"), Ref("nowhere.dat"), Ref("stud.dat")}));
  const auto library = Open({{dir.path() + "custom", "A"}, {dir.path() + "flat", "B"}});
  SilentObserver silent;
  ModelScan scan(*library, silent, true);
  ASSERT_TRUE(scan.Run(dir.path() + "models/car/car.ldr"));
  std::string found;
  for (const PartRecord& part : scan.parts()) found += part.file_name + ": " + part.description + "\n";
  // Parts appear in reference order, under the model's own spelling of each name. nowhere.dat is
  // left out of this list and counted once as not found below.
  EXPECT_EQ(found,
            "3001.dat: Brick  2 x  4\nmypart.DAT: My part\ns\\MySub.dat: ~My sub-part\nmyprim.dat: My primitive\n"
            "loose.dat: Loose in the folder\nflat.dat: In a flat folder\nstud.dat: Stud\n");
  EXPECT_EQ(scan.FilesNotFound().files, 1u);
}

TEST_F(LibraryTest, MovedStubsAreFollowedIntoUserFolders) {
  // A stub: its description starts "~Moved to", and its only content is a reference to new.dat.
  // Both files are in the user folder.
  dir.Write("custom/parts/old.dat", CrLf({"0 ~Moved to new", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 new.dat"}));
  dir.Write("custom/parts/new.dat", PartFile("The new one"));
  dir.Write("models/car/car.ldr", CrLf({Ref("old.dat")}));
  const auto library = Open({{dir.path() + "custom", "A"}});
  SilentObserver silent;
  ModelScan scan(*library, silent, true);
  ASSERT_TRUE(scan.Run(dir.path() + "models/car/car.ldr"));
  // BuyingList replaces the stub with its target, so one entry for new.dat remains and old.dat
  // does not appear.
  const auto list = BuyingList(scan.parts(), *library);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].file_name, "new.dat");
  EXPECT_EQ(list[0].description, "The new one");
}

// The same library as a folder, as LDraw's complete.zip (its top folder
// ldraw/) and as a zip with parts/ at its top, with unofficial parts beside
// it as ldrawunf.zip: one scan, one colour table.
TEST_F(LibraryTest, ZipArchivesHoldTheSameLibrary) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"parts/3001.dat", PartFile("Brick  2 x  4")},
      {"parts/s/3001s01.dat", PartFile("~Brick side")},
      {"p/48/ring.dat", PartFile("Hi-res ring")},
      {"LDConfig.ldr", "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\r\n"},
      {"models/wheel.ldr", CrLf({Ref("3001.dat")})}};
  // complete holds every file below a top folder ldraw/, and root holds them at the archive's top.
  std::vector<testing::ZipEntry> complete, root;
  for (const auto& [name, text] : files) {
    dir.Write("folder/" + name, text);
    complete.push_back({"ldraw/" + name, text});
    root.push_back({name, text});
  }
  // The folder form keeps unofficial parts in Unofficial/parts/. The zip forms hold them in a
  // separate archive beside the main one, its name differing in letter case between the two.
  dir.Write("folder/Unofficial/parts/u.dat", PartFile("Unofficial part"));
  dir.Write("complete/complete.zip", testing::MakeZip(complete));
  dir.Write("complete/ldrawunf.zip", testing::MakeZip({{"parts/u.dat", PartFile("Unofficial part")}}));
  dir.Write("root/Root.ZIP", testing::MakeZip(root));
  dir.Write("root/LDrawUnf.zip", testing::MakeZip({{"parts/u.dat", PartFile("Unofficial part")}}));
  // The first reference is written out in colour 4 so that the colour table lookup has a colour to
  // find. Wheel.ldr is found in the library's models/ folder, and its own 3001.dat reference makes
  // 3001.dat x2. gone.dat is the one file not found.
  dir.Write("models/car/car.ldr", CrLf({"1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", Ref("S\\3001S01.DAT"),
                                        Ref("48\\RING.dat"), Ref("Wheel.ldr"), Ref("u.dat"), Ref("gone.dat")}));
  std::vector<std::string> seen;
  // One zip path has no trailing slash, and the other has an upper-case extension and a slash.
  for (const std::string root_path : {"folder/", "complete/complete.zip", "root/Root.ZIP/"}) {
    SCOPED_TRACE(root_path);
    std::string error;
    const auto library =
        Library::Open({dir.path() + root_path, "", dir.path() + "models/car/", {}, std::nullopt}, error);
    ASSERT_NE(library, nullptr) << error;
    SilentObserver silent;
    ModelScan scan(*library, silent, true);
    ASSERT_TRUE(scan.Run(dir.path() + "models/car/car.ldr"));
    const ColourTable colours(*library);
    std::string text = testing::TableText(scan) + "\n";
    for (const PartRecord& part : scan.parts()) text += part.description + (part.bfc ? " BFC\n" : "\n");
    // value_or turns a missing colour into the name "none", so a failed lookup shows up in the
    // compared text instead of stopping the test.
    text += colours.Find(scan.colours(), 4).value_or(ColourDefinition{"none", "", "", 0}).name + "\n";
    text += std::to_string(scan.FilesNotFound().files) + " not found\n";
    seen.push_back(text);
  }
  EXPECT_EQ(seen[0],
            "3001.dat x2, S\\3001S01.DAT x1, 48\\RING.dat x1, u.dat x1\nBrick  2 x  4 BFC\n~Brick side BFC\n"
            "Hi-res ring BFC\nUnofficial part BFC\nRed\n1 not found\n");
  // Comparing the whole text for all three layouts checks the counts, descriptions, BFC flags,
  // colour and not-found count at once.
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
}

TEST_F(LibraryTest, ADamagedArchiveIsAClearError) {
  // The bytes start like a zip archive's header but hold nothing readable after it.
  dir.Write("broken.zip", "PK\x03\x04 not really");
  std::string error;
  EXPECT_EQ(Library::Open({dir.path() + "broken.zip", "", std::nullopt, {}, std::nullopt}, error), nullptr);
  // The message is the archive's path followed by a colon and the reason.
  EXPECT_EQ(error, dir.path() + "broken.zip: not a zip archive that can be read");
}

}  // namespace
}  // namespace kelvanor
