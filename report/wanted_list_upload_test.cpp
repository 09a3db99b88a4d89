// Wanted lists read back by a real XML parser, and held to the rules of
// BrickLink's upload: no declaration, no empty element, a positive whole
// MINQTY, no item and colour twice.
#include <expat.h>
#include <gtest/gtest.h>

#include <set>

#include "bricklink.h"

namespace kelvanor {
namespace {

// One parsed element: text joins every piece of character data met directly inside it, and
// children keep document order.
struct Element {
  std::string name;
  std::string text;
  std::vector<Element> children;
};

// The document as a tree; "" when it is not well-formed XML.
class Parsed {
 public:
  explicit Parsed(const std::string& xml) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Parsed::Start, &Parsed::End);
    XML_SetCharacterDataHandler(parser, &Parsed::Text);
    // The whole document goes to expat in one call, marked as the final piece.
    ok_ = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    if (!ok_) error_ = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const Element& root() const { return root_; }

 private:
  static void Start(void* self, const XML_Char* name, const XML_Char**) {
    auto& p = *static_cast<Parsed*>(self);
    Element* parent = p.open_.empty() ? nullptr : p.open_.back();
    // The pointers on open_ stay valid: a new child goes into the innermost open element's vector,
    // and only siblings that are already closed can move when it grows.
    Element* e = parent ? &parent->children.emplace_back() : &p.root_;
    e->name = name;
    p.open_.push_back(e);
  }
  static void End(void* self, const XML_Char*) { static_cast<Parsed*>(self)->open_.pop_back(); }
  static void Text(void* self, const XML_Char* text, int size) {
    auto& p = *static_cast<Parsed*>(self);
    // Character data outside any element is dropped; whitespace between children lands in the
    // parent's text, which is why the root's text is checked to be blank.
    if (!p.open_.empty()) p.open_.back()->text.append(text, static_cast<std::size_t>(size));
  }
  Element root_;
  std::vector<Element*> open_;
  bool ok_ = false;
  std::string error_;
};

// Only spaces and newlines count as blank, so a tab or CR between items fails the check.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \n") == std::string::npos; }

// Fails the test where the list breaks a rule of the upload.
void ExpectUploadable(const std::string& xml) {
  // The declaration is looked for in the raw text, before parsing.
  EXPECT_NE(xml.substr(0, 5), "<?xml") << "a declaration";
  const Parsed parsed(xml);
  // ASSERT stops the checks here, since a tree from a failed parse would be meaningless.
  ASSERT_TRUE(parsed.ok()) << parsed.error() << "\n" << xml;
  ASSERT_EQ(parsed.root().name, "INVENTORY");
  // Each lot is an item id with either its numeric colour or "remarks " and its remark text, so a
  // remark can never match a colour number.
  std::set<std::pair<std::string, std::string>> lots;
  for (const Element& item : parsed.root().children) {
    ASSERT_EQ(item.name, "ITEM");
    std::map<std::string, std::string> fields;
    for (const Element& field : item.children) {
      EXPECT_FALSE(field.text.empty()) << "empty <" << field.name << ">";
      EXPECT_TRUE(field.children.empty());
      // A field name met twice in one ITEM fails the test.
      EXPECT_TRUE(fields.emplace(field.name, field.text).second) << field.name << " twice";
    }
    EXPECT_EQ(fields["ITEMTYPE"], "P");
    EXPECT_FALSE(fields["ITEMID"].empty());
    const std::string& quantity = fields["MINQTY"];
    // Digits only with no leading zero, so "0", "01" and "" all fail, and any value that passes is
    // a positive whole number.
    EXPECT_TRUE(!quantity.empty() && quantity[0] != '0' &&
                quantity.find_first_not_of("0123456789") == std::string::npos)
        << "MINQTY " << quantity;
    // A lot either has a numeric COLOR and no REMARKS, or no COLOR and a non-empty REMARKS.
    if (fields.contains("COLOR")) {
      EXPECT_EQ(fields["COLOR"].find_first_not_of("0123456789"), std::string::npos);
      EXPECT_FALSE(fields.contains("REMARKS"));
    } else {
      EXPECT_FALSE(fields["REMARKS"].empty()) << "a lot without a colour says which";
    }
    const std::string colour = fields.contains("COLOR") ? fields["COLOR"] : "remarks " + fields["REMARKS"];
    EXPECT_TRUE(lots.emplace(fields["ITEMID"], colour).second) << fields["ITEMID"] << " in " << colour << " twice";
  }
  EXPECT_TRUE(IsBlank(parsed.root().text));
}

TEST(WantedListUpload, EveryListIsWellFormedAndUploadable) {
  ColourCodes codes;
  ColourTable colours;
  // Colour lines for the table, one of them with a name that holds a control byte, a byte that is
  // not UTF-8 and markup characters.
  for (const char* line : {"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333",
                           "0 !COLOUR Metallic_Dark_Grey CODE 87 VALUE #3E3C39 EDGE #333333",
                           "0 !COLOUR Pearl_Dark_Grey CODE 148 VALUE #575857 EDGE #333333",
                           "0 !COLOUR Odd\x01\xFF<\"Name\"> CODE 5 VALUE #575857 EDGE #333333"})
    colours.AddLine(line);
  // A part's count is the sum of its colour counts, so the two totals agree.
  const auto part = [](std::string file, std::string keyword, std::vector<ColourCount> in) {
    std::int64_t count = 0;
    for (const auto& c : in) count += c.count;
    PartRecord p{"Part", true, std::move(file), count, std::move(in)};
    p.bricklink = std::move(keyword);
    return p;
  };
  const std::vector<std::vector<PartRecord>> lists = {
      {},
      {part("3001.dat", "", {{codes.Of("4"), 3}, {codes.Of("87"), 1}, {codes.Of("148"), 2}})},
      // Markup, controls, bytes that are not UTF-8, in ids, files and colours.
      {part("a&b<c>.dat", "q\"<&>'", {{codes.Of("4"), 1}, {codes.Of("x\x1b<\xFF"), 2}}),
       part("\x01\xFE.dat", "", {{codes.Of("5"), 1}, {codes.Of("0x2FFFFFF"), 1}}),
       part("bad.dat", "ab\x01\xC2\x85", {{codes.Of("16"), 4}}), part(".dat", "", {{codes.Of("4"), 1}}),
       part("x.dat", "\xEF\xBF\xBE", {{codes.Of("4"), 1}})},
      // Two numbers that map to one item, in two codes of one colour.
      {part("6141.dat", "", {{codes.Of("87"), 1}, {codes.Of("148"), 1}}), part("4073.dat", "", {{codes.Of("87"), 5}})},
  };
  for (const auto& parts : lists) {
    const BuyingListData data{"m.ldr", 0, parts, {}, &codes, &colours};
    std::string xml;
    // The sink joins the pieces into one document before it is checked.
    WriteWantedListXml(MakeWantedList(data), data, [&](std::string_view piece) { xml += piece; });
    ExpectUploadable(xml);
  }
}

}  // namespace
}  // namespace kelvanor
