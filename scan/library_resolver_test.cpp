/*
 * Checks that LibraryResolver gives the same answers on one thread and on three. Each pass interns
 * and requests every case's name first, then fetches the results in reverse order by id. Each
 * result must be a part with its header's description, a sub-model file with its full path, or
 * nowhere. The places pair each searched folder with whether files found there resolve as
 * sub-model files rather than parts.
 */
#include "library_resolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using Kind = LibraryResolver::Resolution::Kind;

TEST(LibraryResolver, ResolvesTheSameOnAnyNumberOfThreads) {
  testing::TempDir dir;
  dir.Write("lib/parts/3001.dat", CrLf({"0 Brick  2 x  4", "0 BFC CERTIFY CCW"}));
  dir.Write("lib/parts/s/3001s01.dat", CrLf({"0 ~Brick  2 x  4 Side"}));
  dir.Write("lib/p/stud.dat", CrLf({"0 Stud"}));
  dir.Write("lib/models/car.ldr", CrLf({"0 Car"}));
  dir.Write("models/wheel.ldr", CrLf({"0 Wheel"}));
  FolderTree tree;
  std::vector<LibraryResolver::Place> places;
  // The bool marks the folders whose files resolve as sub-model files. lib/p/48/ is a place with
  // no files written in it.
  for (const auto& [folder, sub_model] : std::vector<std::pair<std::string, bool>>{{"lib/models/", true},
                                                                                   {"lib/parts/", false},
                                                                                   {"lib/parts/s/", false},
                                                                                   {"lib/p/", false},
                                                                                   {"lib/p/48/", false},
                                                                                   {"models/", true}})
    places.push_back({{&tree, dir.path() + folder}, sub_model});
  // The names vary letter case and use a backslash subfolder. 3001s01.dat is found both as
  // "s\\3001s01.dat" below lib/parts/ and directly in lib/parts/s/.
  struct Case {
    std::string name;
    Kind kind;
    std::string found;  // a part's description, or a sub-model's path below the folder
  } cases[] = {
      {"3001.dat", Kind::kPart, "Brick  2 x  4"},
      {"missing.dat", Kind::kNowhere, ""},
      {"3001.DAT", Kind::kPart, "Brick  2 x  4"},
      {"s\\3001s01.dat", Kind::kPart, "~Brick  2 x  4 Side"},
      {"3001s01.dat", Kind::kPart, "~Brick  2 x  4 Side"},
      {"STUD.DAT", Kind::kPart, "Stud"},
      {"Car.ldr", Kind::kSubModelFile, "lib/models/car.ldr"},
      {"wheel.LDR", Kind::kSubModelFile, "models/wheel.ldr"},
      {"3001.Dat", Kind::kPart, "Brick  2 x  4"},
  };
  // A fresh StringTable and resolver on each pass make ids start from zero again, so the two
  // thread counts are compared on equal terms.
  for (const std::size_t threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    StringTable names;
    LibraryResolver resolver(names, places, HeaderKeywords::kSkip, threads);
    for (std::uint32_t id = 0; id < std::size(cases); ++id) resolver.Request(names.Intern(cases[id].name));
    // Asked for out of order, as a model's first use of each name may be.
    for (std::uint32_t id = std::size(cases); id-- > 0;) {
      const Case& c = cases[id];
      SCOPED_TRACE(c.name);
      // The case index serves as the token id. This holds because the nine distinct names were
      // interned in order into an empty table.
      const auto found = resolver.Get(id);
      ASSERT_EQ(found.kind, c.kind);
      if (c.kind == Kind::kPart) {
        EXPECT_EQ(found.header->description, c.found);
      } else if (c.kind == Kind::kSubModelFile) {
        // The model's path is the file's own path, so "Car.ldr" yields lib/models/car.ldr in lower
        // case.
        EXPECT_EQ(found.model->path, dir.path() + c.found);
      }
    }
    // One file, one header, whatever the letter case that led to it.
    EXPECT_EQ(resolver.Get(0).header, resolver.Get(2).header);
    // Ids 0, 2 and 8 are 3001.dat, 3001.DAT and 3001.Dat. Comparing the pointers shows that all
    // three share one header object rather than three equal copies.
    EXPECT_EQ(resolver.Get(0).header, resolver.Get(8).header);
  }
}

}  // namespace
}  // namespace kelvanor
