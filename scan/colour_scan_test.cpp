// GCC 12 at -O3 warns falsely (-Wrestrict, its bug 105651) about
// "text" + std::to_string(n), which these tests use for names.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// The scan by colour, files not found and unofficial parts; the buying list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "buying_list.h"
#include "model_scan.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

// A reference line in a colour.
std::string In(std::string_view colour, std::string_view name) {
  return "1 " + std::string(colour) + " 0 0 0 1 0 0 0 1 0 0 0 1 " + std::string(name);
}

class ColourScanTest : public ::testing::Test {
 protected:
  void Part(std::string_view relative, std::string_view first_line, std::string_view rest = "") {
    dir.Write("ldraw/" + std::string(relative), CrLf({"0 " + std::string(first_line), "0 BFC CERTIFY CCW", rest}));
  }
  void Model(std::string_view relative, std::initializer_list<std::string_view> lines) {
    dir.Write("models/" + std::string(relative), CrLf(lines));
  }
  void Scan(const std::string& main) {
    scan = std::make_unique<ModelScan>(dir.path() + "ldraw/", dir.path() + "models/", silent, true);
    ASSERT_TRUE(scan->Run(dir.path() + "models/" + main));
  }
  // "name code:count ... = count" for each part, colours by code as written;
  // fails unless the colours add up to the part's count and the parts to
  // the total.
  std::string Counts(const std::vector<PartRecord>& parts) const {
    std::string out;
    std::int64_t total = 0;
    for (const PartRecord& p : parts) {
      std::vector<std::pair<std::string, std::int64_t>> colours;
      std::int64_t sum = 0;
      for (const ColourCount& c : p.colours) {
        colours.emplace_back(scan->colours().Text(c.colour), c.count);
        sum += c.count;
      }
      std::sort(colours.begin(), colours.end());
      EXPECT_EQ(sum, p.count) << p.file_name;
      total += p.count;
      out += (out.empty() ? "" : "; ") + p.file_name;
      for (const auto& [code, count] : colours) out += " " + code + ":" + std::to_string(count);
      out += " = " + std::to_string(p.count);
    }
    EXPECT_EQ(total, scan->total_parts());
    return out;
  }
  // The files not found, the first most of them named.
  std::string NotFound(std::size_t most = SIZE_MAX) const {
    const auto files = scan->FilesNotFound(most);
    std::string out = std::to_string(files.files) + " files, " + std::to_string(files.references) + " references:";
    for (const auto& missing : files.first) out += " " + missing.name + " (" + std::to_string(missing.count) + ")";
    return out;
  }

  testing::TempDir dir;
  SilentObserver silent;
  std::unique_ptr<ModelScan> scan;
};

// Colour 16 takes the colour of the reference that brought its model in,
// through any number of levels, in separate files and embedded ones alike.
TEST_F(ColourScanTest, ColourSixteenPassesDownThroughSubModels) {
  Part("parts/3001.dat", "Brick  2 x  4");
  Part("parts/3003.dat", "Brick  2 x  2");
  const std::vector<std::vector<std::string>> main = {{"0 Main", In("4", "wall.ldr"), In("4", "wall.ldr"),
                                                       In("16", "wall.ldr"), In("2", "tower.ldr"), In("16", "3001.dat"),
                                                       In("04", "3003.dat")}};
  const std::vector<std::string> wall = {"0 Wall", In("16", "3001.dat"), In("1", "3003.dat"), In("16", "row.ldr")};
  const std::vector<std::string> row = {"0 Row", In("16", "3001.dat")};
  const std::vector<std::string> tower = {"0 Tower", In("16", "row.ldr"), In("14", "row.ldr")};
  const auto join = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
  };
  dir.Write("models/main.ldr", join(main[0]));
  dir.Write("models/wall.ldr", join(wall));
  dir.Write("models/row.ldr", join(row));
  dir.Write("models/tower.ldr", join(tower));
  dir.Write("models/all.mpd", "0 FILE main.ldr\r\n" + join(main[0]) + "0 FILE wall.ldr\r\n" + join(wall) +
                                  "0 FILE row.ldr\r\n" + join(row) + "0 FILE tower.ldr\r\n" + join(tower));
  for (const char* model : {"main.ldr", "all.mpd"}) {
    SCOPED_TRACE(model);
    Scan(model);
    EXPECT_EQ(Counts(scan->parts()), "3001.dat 14:1 16:3 2:1 4:4 = 9; 3003.dat 1:3 4:1 = 4");
  }
}

TEST_F(ColourScanTest, CodesAreKeptAsReportsShowThem) {
  Part("parts/3001.dat", "Brick  2 x  4");
  Model("main.ldr", {In("0x2ff00aa", "3001.dat"), In("0x2FF00AA", "3001.dat"), In("004", "3001.dat"),
                     In("Chrome", "3001.dat"), In("0", "3001.dat"), "1 3001.dat"});
  Scan("main.ldr");
  // A line without other fields names its file where its colour would be.
  EXPECT_EQ(Counts(scan->parts()), "3001.dat 0:1 0x2FF00AA:2 3001.dat:1 4:1 Chrome:1 = 6");
}

// A decimal code is one colour however it is written: as a number while it
// fits one, else as its digits without leading zeros.
TEST(ColourCodes, DecimalCodesOfAnyLength) {
  ColourCodes codes;
  const struct Case {
    const char* field;
    const char* same_as;
    const char* text;
    bool number;
  } cases[] = {
      {"0004", "4", "4", true},
      {"0", "000", "0", true},
      {"01073741823", "1073741823", "1073741823", true},  // the largest kept as a number
      {"1073741824", "001073741824", "1073741824", false},
      {"0012345678901", "12345678901", "12345678901", false},
      {"123456789012345678901234567890", "0123456789012345678901234567890", "123456789012345678901234567890", false},
      {"0x2ff00aa", "0x2FF00AA", "0x2FF00AA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const ColourId id = codes.Of(c.field);
    EXPECT_EQ(codes.Of(c.same_as), id);
    EXPECT_EQ(codes.Text(id), c.text);
    EXPECT_EQ(ColourCodes::IsDecimal(id), c.number);
  }
  EXPECT_NE(codes.Of("00abc"), codes.Of("abc"));  // only a decimal code loses its zeros
}

TEST(ColourCodes, APaddedFieldReadsAsAnyOther) {
  // Every field of up to four characters from digits, their neighbours in
  // ASCII, a letter and a blank, read in one word from a line that goes on.
  const std::string_view alphabet = "0159/:x ";
  std::vector<std::string> fields = {""};
  for (std::size_t from = 0, size = 1; size <= 4; ++size) {
    const std::size_t to = fields.size();
    for (std::size_t k = from; k < to; ++k)
      for (const char c : alphabet) fields.push_back(fields[k] + c);
    from = to;
  }
  for (const std::string& field : fields) {
    ColourCodes plain, padded;
    const std::string line = field + " 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat";
    EXPECT_EQ(padded.OfPadded(std::string_view(line).substr(0, field.size())), plain.Of(field)) << '"' << field << '"';
  }
}

// A part comes in a few colours, but may come in many: each is counted, in
// any order of references.
TEST_F(ColourScanTest, ANameInManyColoursIsCountedInEach) {
  Part("parts/3001.dat", "Brick  2 x  4");
  std::string model;
  std::string expected = "3001.dat";
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 20; ++k) model += In(std::to_string((k * 7 + round) % 20 + 100), "3001.dat") + "\r\n";
  for (int k = 0; k < 20; ++k) expected += " " + std::to_string(100 + k) + ":3";
  dir.Write("models/many.ldr", model);
  Scan("many.ldr");
  EXPECT_EQ(Counts(scan->parts()), expected + " = 60");
}

// A large model is counted while it is read; what makes that stop part of
// the way (a first embedded file late in the file, more references than
// the room kept for them) must not change a count.
TEST_F(ColourScanTest, LargeModelsCountTheSameWhileRead) {
  constexpr int kNames = 40;
  for (int k = 0; k < kNames; ++k) Part("parts/p" + std::to_string(k) + ".dat", "Part " + std::to_string(k));
  // References cycling through the names, each name in a few colours and in
  // 16, which a sub-model reference in colour 2 turns into 2.
  const auto references = [&](int count, bool short_lines, std::map<std::string, std::map<std::string, int>>& tally) {
    std::string text;
    std::uint32_t state = 7;
    for (int i = 0; i < count; ++i) {
      state = state * 1103515245u + 12345u;
      const int name = i < kNames ? i : static_cast<int>((state >> 8) % kNames);
      const int colour = static_cast<int>((state >> 20) % 4) == 0 ? 16 : name % 5 + static_cast<int>((state >> 24) % 3);
      const std::string file = "p" + std::to_string(name) + ".dat";
      text += (short_lines ? "1 " + std::to_string(colour) + " " + file : In(std::to_string(colour), file)) + "\n";
      ++tally[file][std::to_string(colour == 16 ? 2 : colour)];
    }
    return text;
  };
  const auto expected = [&](const std::map<std::string, std::map<std::string, int>>& tally) {
    std::string out;
    for (int k = 0; k < kNames; ++k) {
      const std::string file = "p" + std::to_string(k) + ".dat";
      int sum = 0;
      out += (out.empty() ? "" : "; ") + file;
      for (const auto& [code, count] : tally.at(file)) {
        out += " " + code + ":" + std::to_string(count);
        sum += count;
      }
      out += " = " + std::to_string(sum);
    }
    return out;
  };
  struct Case {
    const char* name;
    int preamble;  // references before a first "0 FILE" line, which belong to no model
    int count;
    bool short_lines;
  } cases[] = {
      {"plain", 0, 200000, false},
      {"more references than the room kept for them", 0, 300000, true},
      {"an embedded file after many references", 100000, 100000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::map<std::string, int>> tally, ignored;
    std::string text = references(c.preamble, c.short_lines, ignored);
    if (c.preamble > 0) text += "0 FILE big.ldr\n";
    text += references(c.count, c.short_lines, tally);
    dir.Write("models/big.ldr", text);
    Model("main.ldr", {In("2", "big.ldr")});
    Scan("main.ldr");
    EXPECT_EQ(Counts(scan->parts()), expected(tally));
  }
}

// A large main model's parts get their entries while its count ends beside:
// the list, its order and the spelling each part is shown in are those of a
// scan that counts by name alone, one name at a time.
TEST_F(ColourScanTest, ALargeMainModelListsItsPartsAsWhenCountedByName) {
  constexpr int kNames = 300;
  for (int k = 0; k < kNames; k += 3) Part("parts/p" + std::to_string(k) + ".dat", "Part " + std::to_string(k));
  Part("parts/p1.dat", "Part one");
  Model("sub1.ldr", {In("16", "p0.dat"), In("4", "sub2.ldr")});
  Model("sub2.ldr", {In("16", "P3.DAT"), In("16", "gone.dat")});
  // Names met for the first time late and at random, in several spellings
  // (p7.dat, P7.dat, p7.DAT), most not found, some of them sub-models.
  std::string text = "0 Large\n";
  std::uint32_t state = 11;
  for (int i = 0; i < 150000; ++i) {
    state = state * 1103515245u + 12345u;
    const int name = static_cast<int>((state >> 8) % kNames);
    const int spelling = static_cast<int>((state >> 20) % 3);
    std::string file = (spelling == 1 ? "P" : "p") + std::to_string(name) + (spelling == 2 ? ".DAT" : ".dat");
    if (name % 50 == 7) file = name % 100 == 7 ? "sub1.ldr" : "SUB2.ldr";
    text += In(std::to_string(static_cast<int>(state >> 28)), file) + "\n";
  }
  dir.Write("models/large.ldr", text);
  const auto list = [&](bool by_colour) {
    scan = std::make_unique<ModelScan>(dir.path() + "ldraw/", dir.path() + "models/", silent, by_colour);
    EXPECT_TRUE(scan->Run(dir.path() + "models/large.ldr"));
    std::string out = std::to_string(scan->total_parts()) + " parts;";
    for (const PartRecord& p : scan->parts())
      out += " " + p.file_name + " (" + p.description + ") " + std::to_string(p.count);
    out += "; " + NotFound(5) + "; read";
    for (const std::string& model : scan->ModelsRead()) out += " " + model.substr(model.rfind('/') + 1);
    return out;
  };
  const std::string by_name = list(false);
  const std::string by_colour = list(true);
  EXPECT_EQ(by_colour, by_name);
  Counts(scan->parts());  // colours add up to each part's count
  EXPECT_GT(scan->parts().size(), 90u);
}

TEST_F(ColourScanTest, FilesNotFoundAreNamedOnceWithEveryReference) {
  Part("parts/3001.dat", "Brick  2 x  4");
  Model("main.ldr", {In("4", "Ghost.dat"), In("4", "x.dat"), In("1", "ghost.DAT"), In("16", "sub.ldr"),
                     In("16", "sub.ldr"), In("4", "3001.dat")});
  Model("sub.ldr", {In("16", "GHOST.dat"), In("16", "s\\y.dat")});
  Scan("main.ldr");
  EXPECT_EQ(NotFound(), "3 files, 7 references: Ghost.dat (4) x.dat (1) s\\y.dat (2)");
  EXPECT_EQ(NotFound(2), "3 files, 7 references: Ghost.dat (4) x.dat (1)");
  EXPECT_EQ(Counts(scan->parts()), "3001.dat 4:1 = 1");
}

// A reference that led nowhere stays counted when a later one of its name
// finds an embedded file; a name is spelled as its first scanned reference
// writes it, and a reference outside every embedded file is not scanned.
TEST_F(ColourScanTest, FilesNotFoundCountAndNameOnlyScannedReferences) {
  Part("parts/3001.dat", "Brick  2 x  4");
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> models;  // the first is the main model
    std::string not_found;
  } cases[] = {
      {"the embedded file is read after a reference to it",
       {{"main.ldr", {In("4", "sub.ldr"), In("4", "multi.mpd")}},
        {"sub.ldr", {In("4", "a.ldr")}},
        {"multi.mpd", {"0 FILE multi.mpd", In("4", "a.ldr"), "0 FILE a.ldr", In("4", "3001.dat")}}},
       "1 files, 1 references: a.ldr (1)"},
      {"a reference before the first embedded file",
       {{"main.mpd", {In("4", "A.ldr"), "0 FILE x.ldr", In("4", "a.ldr"), In("4", "A.ldr")}}},
       "1 files, 2 references: a.ldr (2)"},
      {"read in one file, scanned first in another",
       {{"main.mpd", {"0 FILE main.ldr", In("4", "z.ldr"), In("4", "x.ldr"), "0 FILE x.ldr", In("4", "B.dat")}},
        {"z.ldr", {In("4", "b.dat")}}},
       "1 files, 2 references: b.dat (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, lines] : c.models) {
      std::string text;
      for (const auto& line : lines) text += line + "\r\n";
      dir.Write("models/" + name, text);
    }
    Scan(c.models.front().first);
    EXPECT_EQ(NotFound(), c.not_found);
  }
}

TEST_F(ColourScanTest, UnofficialPartsAreFoundAfterTheOfficialOnes) {
  Part("parts/3001.dat", "Brick  2 x  4");
  // Folder names in any letter case, as elsewhere in the library.
  Part("unofficial/parts/3001.dat", "Unofficial Brick");
  Part("unofficial/parts/u1.dat", "Unofficial Part");
  Part("unofficial/parts/S/u1s01.dat", "~Unofficial Sub-part");
  Part("unofficial/P/48/u-prim.dat", "Unofficial Primitive");
  Model("main.ldr", {In("4", "3001.dat"), In("4", "u1.dat"), In("4", "u1s01.dat"), In("4", "u-prim.dat")});
  Scan("main.ldr");
  std::vector<std::string> descriptions;
  for (const auto& p : scan->parts()) descriptions.push_back(p.description);
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Brick  2 x  4", "Unofficial Part", "~Unofficial Sub-part",
                                                    "Unofficial Primitive"}));
  EXPECT_EQ(NotFound(), "0 files, 0 references:");
}

// Stubs left where parts were renumbered count as the parts they point to.
TEST_F(ColourScanTest, BuyingListFollowsMovedParts) {
  Part("parts/3001.dat", "Brick  2 x  4");
  Part("parts/old1.dat", "~Moved to old2", In("16", "old2.dat"));
  Part("parts/old2.dat", "~MOVED TO 3001", "0 // a comment first\r\n" + In("16", "3001.dat"));
  Part("parts/loop1.dat", "~Moved to loop2", In("16", "loop2.dat"));
  Part("parts/loop2.dat", "~Moved to loop1", In("16", "loop1.dat"));
  Part("parts/gone.dat", "~Moved to nowhere", In("16", "nowhere.dat"));
  Part("parts/tomodel.dat", "~Moved to house", In("16", "house.ldr"));  // a model is not a part
  Model("house.ldr", {"0 House"});
  std::string chain = "0 Long chain";
  for (int k = 0; k < 17; ++k)
    Part("parts/c" + std::to_string(k) + ".dat", "~Moved to c" + std::to_string(k + 1),
         In("16", "c" + std::to_string(k + 1) + ".dat"));
  Part("parts/c17.dat", "Brick at the End");
  Part("parts/c2.dat", "~Moved to c3", In("16", "c3.dat"));  // c2 reaches the end in 15 steps
  Model("main.ldr", {In("4", "old1.dat"), In("1", "3001.dat"), In("4", "3001.dat"), In("4", "loop1.dat"),
                     In("4", "gone.dat"), In("4", "tomodel.dat"), In("4", "c0.dat"), In("4", "c2.dat")});
  Scan("main.ldr");
  EXPECT_EQ(Counts(scan->parts()),
            "old1.dat 4:1 = 1; 3001.dat 1:1 4:1 = 2; loop1.dat 4:1 = 1; gone.dat 4:1 = 1; tomodel.dat 4:1 = 1; "
            "c0.dat 4:1 = 1; c2.dat 4:1 = 1");
  EXPECT_EQ(Counts(BuyingList(scan->parts(), dir.path() + "ldraw/")),
            "3001.dat 1:1 4:2 = 3; loop1.dat 4:1 = 1; gone.dat 4:1 = 1; tomodel.dat 4:1 = 1; c0.dat 4:1 = 1; "
            "c17.dat 4:1 = 1");
}

}  // namespace
}  // namespace kelvanor
