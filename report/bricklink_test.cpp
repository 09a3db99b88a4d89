// The BrickLink wanted list: item numbers, colours, lots and the warning.
#include "bricklink.h"

#include <gtest/gtest.h>

#include "buying_list.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

// Colour lines as LDConfig.ldr writes them: Light_Bluish_GREY is in another letter case, 87 and
// 148 have different names, and Mystery has a name the BrickLink table does not know.
class Bricklink : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* line :
         {"0 !COLOUR Main_Colour CODE 16 VALUE #FFFF80 EDGE #333333", "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333",
          "0 !COLOUR Light_Bluish_GREY CODE 71 VALUE #A0A5A9 EDGE #333333",
          "0 !COLOUR Metallic_Dark_Grey CODE 87 VALUE #3E3C39 EDGE #333333",
          "0 !COLOUR Pearl_Dark_Grey CODE 148 VALUE #575857 EDGE #333333",
          "0 !COLOUR Pearl_Yellow CODE 178 VALUE #AB673A EDGE #333333",
          "0 !COLOUR Mystery CODE 999 VALUE #123456 EDGE #333333"})
      colours.AddLine(line);
  }
  // The data points at the fixture's codes and colours, so it must not outlive the fixture; total
  // is the sum of the part counts, and no files are missing.
  BuyingListData Data(std::vector<PartRecord> parts) {
    std::int64_t total = 0;
    for (const auto& p : parts) total += p.count;
    return {"m.ldr", total, std::move(parts), {}, &codes, &colours};
  }
  // Every piece the sink gets is joined, so the whole XML is compared at once.
  std::string Xml(const BuyingListData& data) {
    std::string out;
    WriteWantedListXml(MakeWantedList(data), data, [&](std::string_view piece) { out += piece; });
    return out;
  }
  ColourId Of(std::string_view code) { return codes.Of(code); }

  ColourCodes codes;
  ColourTable colours;
};

// ItemOf tries the header's cross-reference first, then the table, then the part number. A
// cross-reference holding a control byte (\x01, DEL, U+0085) or 65 characters is rejected: it is
// flagged and the next source is used. Non-ASCII letters such as é are accepted. Table lookup
// ignores letter case, and the part number loses its "s\\" directory and its extension.
TEST_F(Bricklink, ItemNumberFromCrossReferenceThenTableThenPartNumber) {
  const struct Case {
    const char* file;
    std::string keyword;
    std::string item;
    ItemSource source;
    bool unusable;
  } cases[] = {
      {"3626cpd64.dat", "3626cpb1710", "3626cpb1710", ItemSource::kCrossReference, false},
      {"6141.dat", "", "4073", ItemSource::kTable, false},
      {"6141.DAT", "", "4073", ItemSource::kTable, false},  // letter case ignored
      {"19475-F1.dat", "", "19475c01", ItemSource::kTable, false},
      {"3815.dat", "970c00", "970c00", ItemSource::kCrossReference, false},  // before the table
      {"3001.dat", "", "3001", ItemSource::kPartNumber, false},
      {"s\\3001s01.dat", "", "3001s01", ItemSource::kPartNumber, false},
      {"3001.dat", "a&b<c\"d", "a&b<c\"d", ItemSource::kCrossReference, false},  // escaped when written
      {"3001.dat", "ab\x01", "3001", ItemSource::kPartNumber, true},
      {"6141.dat", "ab\x7F", "4073", ItemSource::kTable, true},
      {"3001.dat", "ab\xC2\x85", "3001", ItemSource::kPartNumber, true},  // U+0085, a control
      {"3001.dat", std::string(65, '1'), "3001", ItemSource::kPartNumber, true},
      {"3001.dat", "3626cpb\xC3\xA9", "3626cpb\xC3\xA9", ItemSource::kCrossReference, false},
  };
  const BricklinkMap map(codes, colours);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (" " + c.keyword));
    // Only the file name and the keyword matter to ItemOf here; the part has no colours.
    PartRecord part{"Part", true, c.file, 1, {}};
    part.bricklink = c.keyword;
    const BricklinkItem item = map.ItemOf(part);
    EXPECT_EQ(item.id, c.item);
    EXPECT_EQ(item.source, c.source);
    EXPECT_EQ(item.cross_reference_unusable, c.unusable);
  }
}

// In old_names, code 178 is named Flat_Dark_Gold and maps to 81, while under the fixture's name
// Pearl_Yellow it has no BrickLink colour; so the mapping goes by the name the library gives the
// code, not by the code alone.
TEST_F(Bricklink, ColourByCodeAndTheNameTheLibraryGivesIt) {
  ColourTable old_names, none;
  old_names.AddLine("0 !COLOUR Flat_Dark_Gold CODE 178 VALUE #B4883E EDGE #333333");
  old_names.AddLine("0 !COLOUR Trans_Black CODE 40 VALUE #635F52 EDGE #333333 ALPHA 128");
  const struct Case {
    const char* code;
    const ColourTable* table;
    std::optional<int> bricklink;
  } cases[] = {
      {"4", &colours, 5},
      {"004", &colours, 5},
      {"71", &colours, 86},  // the name in another letter case
      {"87", &colours, 77},
      {"148", &colours, 77},
      {"178", &colours, std::nullopt},  // Pearl_Yellow now: no BrickLink id
      {"178", &old_names, 81},          // its old name, Flat_Dark_Gold
      {"40", &old_names, 13},
      {"16", &colours, std::nullopt},
      {"999", &colours, std::nullopt},  // a name the table does not know
      {"0x2FF00AA", &colours, std::nullopt},
      {"Chrome", &colours, std::nullopt},
      {"4", &none, std::nullopt},  // no LDConfig.ldr
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new map for each case: the map keeps its colour table by reference and caches results by
    // ColourId alone.
    EXPECT_EQ(BricklinkMap(codes, *c.table).ColourOf(Of(c.code)), c.bricklink);
  }
}

// 6141 maps through the table to 4073 and merges with 4073.dat in colour 71 (86), giving 3 + 1 =
// 4; 87 and 148 both map to 77, giving 1 + 2 = 3. Lots go by item text, then lots with a known
// BrickLink colour by number, then the others by LDraw code. Item sources are counted per part,
// not per lot.
TEST_F(Bricklink, LotsMergedAfterMappingOrderedByItemThenColour) {
  PartRecord printed{"Head", true, "3626cpd64.dat", 2, {{Of("4"), 2}}};
  printed.bricklink = "3626cpb1710";
  const BuyingListData data = Data({
      {"Brick",
       true,
       "3001.dat",
       9,
       {{Of("16"), 1}, {Of("0x2ff00aa"), 1}, {Of("87"), 1}, {Of("4"), 2}, {Of("148"), 2}, {Of("999"), 2}}},
      {"Round plate", false, "6141.dat", 3, {{Of("71"), 3}}},
      {"Round plate", false, "4073.dat", 1, {{Of("71"), 1}}},  // the same item as 6141
      printed,
  });
  EXPECT_EQ(Xml(data),
            "<INVENTORY>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><COLOR>5</COLOR><MINQTY>2</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><COLOR>77</COLOR><MINQTY>3</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><MINQTY>1</MINQTY>"
            "<REMARKS>LDraw colour 16 Main Colour</REMARKS></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><MINQTY>2</MINQTY>"
            "<REMARKS>LDraw colour 999 Mystery</REMARKS></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><MINQTY>1</MINQTY>"
            "<REMARKS>LDraw colour 0x2FF00AA #FF00AA</REMARKS></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3626cpb1710</ITEMID><COLOR>5</COLOR><MINQTY>2</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>4073</ITEMID><COLOR>86</COLOR><MINQTY>4</MINQTY></ITEM>\n"
            "</INVENTORY>\n");
  EXPECT_EQ(WantedListSummary(MakeWantedList(data), data),
            "BrickLink wanted list: 7 lots; item numbers: 1 from the parts' own cross-references, 1 from the table "
            "of other numbers, 2 as numbered; no BrickLink colour for LDraw colour 16 Main Colour (1), 999 Mystery "
            "(2), 0x2FF00AA #FF00AA (1)");
  // An empty list still writes both tags, and INVENTORY is not self-closing.
  EXPECT_EQ(Xml(Data({})), "<INVENTORY>\n</INVENTORY>\n");
}

// The keyword is escaped in ITEMID. The colour code's ESC becomes "?" and its angle brackets are
// escaped in REMARKS. The summary shows the code unescaped but with "?" for the control. bad.dat's
// rejected keyword leaves it numbered as "bad", which sorts before "q", and the file is named
// among the unusable cross-references.
TEST_F(Bricklink, TextFromFilesIsEscapedAndNeverControlCharacters) {
  PartRecord odd{"Odd", true, "a&b.dat", 3, {{Of("x\x1b[2J<y>"), 1}, {Of("4"), 2}}};
  odd.bricklink = "q\"<&>'";
  PartRecord bad{"Bad", true, "bad.dat", 1, {{Of("4"), 1}}};
  bad.bricklink = "ab\x01";
  const BuyingListData data = Data({odd, bad});
  EXPECT_EQ(Xml(data),
            "<INVENTORY>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>bad</ITEMID><COLOR>5</COLOR><MINQTY>1</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>q&quot;&lt;&amp;&gt;&#39;</ITEMID><COLOR>5</COLOR><MINQTY>2</MINQTY>"
            "</ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>q&quot;&lt;&amp;&gt;&#39;</ITEMID><MINQTY>1</MINQTY>"
            "<REMARKS>LDraw colour x?[2J&lt;y&gt;</REMARKS></ITEM>\n"
            "</INVENTORY>\n");
  EXPECT_EQ(WantedListSummary(MakeWantedList(data), data),
            "BrickLink wanted list: 3 lots; item numbers: 1 from the parts' own cross-references, 0 from the table "
            "of other numbers, 1 as numbered; cross-references that are no item number, not used: bad.dat; "
            "no BrickLink colour for LDraw colour x?[2J<y> (1)");
}

// The item is percent-encoded byte by byte, with space, "&", "/" and UTF-8 bytes as %XX, and
// &idColor is added only for a known colour.
TEST(BricklinkCatalogueUrl, ItemEncodedColourWhenKnown) {
  EXPECT_EQ(BricklinkCatalogueUrl("3001", 5), "https://www.bricklink.com/v2/catalog/catalogitem.page?P=3001&idColor=5");
  EXPECT_EQ(BricklinkCatalogueUrl("a b&c/\xC3\xA9", std::nullopt),
            "https://www.bricklink.com/v2/catalog/catalogitem.page?P=a%20b%26c%2F%C3%A9");
}

// Through a scan: keywords read from the library's part files, moved parts
// followed to their target's number, files not found left out.
TEST(BricklinkScan, NumbersFromTheLibrarysOwnFiles) {
  testing::TempDir dir;
  using testing::CrLf;
  dir.Write("lib/LDConfig.ldr", CrLf({"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333"}));
  dir.Write("lib/parts/3626cpd64.dat",
            CrLf({"0 Minifig Head", "0 BFC CERTIFY CCW", "", "0 !KEYWORDS Bricklink 3626cpb1710, set 71017"}));
  // old.dat is a moved part; the buying list follows it to 3626cpd64, so both references in colour
  // 4 merge into one lot of 2.
  dir.Write("lib/parts/old.dat", CrLf({"0 ~Moved to 3626cpd64", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3626cpd64.dat"}));
  // The !KEYWORDS line comes after a sub-file line, and the expected output numbers this part
  // "late", not "no".
  dir.Write("lib/parts/late.dat", CrLf({"0 Late", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.dat", "0 !KEYWORDS Bricklink no"}));
  const std::string model =
      dir.Write("m/m.ldr", CrLf({"1 4 0 0 0 1 0 0 0 1 0 0 0 1 old.dat", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3626cpd64.dat",
                                 "1 16 0 0 0 1 0 0 0 1 0 0 0 1 late.dat", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 ghost.dat"}));
  SilentObserver silent;
  // The scan is asked for BrickLink header keywords; ghost.dat is never written, so it is missing
  // from the model and left out of the wanted list.
  ModelScan scan(dir.path() + "lib/", dir.path() + "m/", silent, true, HeaderKeywords::kBricklink);
  ASSERT_TRUE(scan.Run(model));
  const ColourTable colours(dir.path() + "lib/");
  const BuyingListData data{model, scan.total_parts(), BuyingList(scan.parts(), dir.path() + "lib/"),
                            {},    &scan.colours(),    &colours};
  std::string xml;
  WriteWantedListXml(MakeWantedList(data), data, [&](std::string_view piece) { xml += piece; });
  EXPECT_EQ(xml,
            "<INVENTORY>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3626cpb1710</ITEMID><COLOR>5</COLOR><MINQTY>2</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>late</ITEMID><MINQTY>1</MINQTY><REMARKS>LDraw colour 16</REMARKS>"
            "</ITEM>\n"
            "</INVENTORY>\n");
}

}  // namespace
}  // namespace kelvanor
