#include "parts_list_html.h"

#include <gtest/gtest.h>

#include <regex>

namespace kelvanor {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
}

TEST(EscapeHtml, WritesMarkupCharactersAsReferences) {
  EXPECT_EQ(EscapeHtml("<b>\"&'</b> x"), "&lt;b&gt;&quot;&amp;&#39;&lt;/b&gt; x");
}

class PartsListHtml : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* line :
         {"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333", "0 !COLOUR Blue CODE 1 VALUE #0055BF EDGE #333333",
          "0 !COLOUR Sneaky CODE 5 VALUE red;background:url(x) EDGE #333333"})
      colours.AddLine(line);
  }
  std::string Html(const BuyingListData& data,
                   const PartsListPage& page = {{"m/<car>.ldr", "today", "Kelvanor 1", "", ""}, "Car"}) {
    const BuyingListRows rows(data);
    std::string out;
    WritePartsListHtml(
        page, data, rows, [](std::size_t, std::string& picture) { picture += Base64("PNG"); },
        [&](std::string_view piece) { out += piece; });
    return out;
  }
  // The rows' part numbers and colours in the order shown, and their ranks
  // in another order.
  static std::string Shown(const std::string& html, const std::string& key) {
    static const std::regex row(
        "data-colour=\"(\\d+)\" data-name=\"(\\d+)\" data-part=\"(\\d+)\" data-count=\"(\\d+)\""
        "[^]*?class=\"part\"><a href=\"[^\"]*\">([^<]*)<");
    const int group = key == "colour" ? 1 : key == "name" ? 2 : key == "part" ? 3 : 4;
    std::string out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
      out += (*it)[5].str() + ":" + (*it)[group].str() + " ";
    return out;
  }
  ColourCodes codes;
  ColourTable colours;
};

TEST_F(PartsListHtml, ShowsRowsByColourWithTheRanksOfTheOtherOrders) {
  const BuyingListData data{"m.ldr",
                            9,
                            {{"Brick 2 x 4", true, "3001.dat", 5, {{codes.Of("4"), 2}, {codes.Of("1"), 3}}},
                             {"Alpha plate", false, "3023.dat", 4, {{codes.Of("4"), 4}}}},
                            {},
                            &codes,
                            &colours};
  const std::string html = Html(data);
  // Shown by colour (Blue 1 before Red 4), then part number.
  EXPECT_EQ(Shown(html, "colour"), "3001:0 3001:1 3023:2 ");
  EXPECT_EQ(Shown(html, "name"), "3001:1 3001:2 3023:0 ");   // "Alpha plate" first
  EXPECT_EQ(Shown(html, "part"), "3001:0 3001:1 3023:2 ");   // 3001 in its colours, then 3023
  EXPECT_EQ(Shown(html, "count"), "3001:1 3001:0 3023:2 ");  // 2, 3, 4
  EXPECT_NE(html.find("Total parts: 9"), std::string::npos);
  EXPECT_NE(html.find("Parts list for LDraw file m/&lt;car&gt;.ldr"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,UE5H\""), std::string::npos);
  EXPECT_NE(html.find("<span class=\"swatch\" style=\"background:#0055BF\"></span>Blue"), std::string::npos);
  EXPECT_EQ(html.find("Files not found"), std::string::npos);
  // Part numbers lead to BrickLink's catalogue, in the colour when it is known.
  EXPECT_NE(
      html.find("<a href=\"https://www.bricklink.com/v2/catalog/catalogitem.page?P=3023&amp;idColor=5\">3023</a>"),
      std::string::npos);
}

TEST_F(PartsListHtml, EscapesEveryTextFromFiles) {
  const BuyingListData data{
      "m.ldr",
      2,
      {{"<b>\"&'", true, "<i>.dat", 1, {{codes.Of("5"), 1}}}, {"x", true, "a\".dat", 1, {{codes.Of("<script>"), 1}}}},
      {{"<ghost>.dat", 1}, {"two.dat", 2}},
      &codes,
      &colours};
  const std::string html = Html(data, {{"m.ldr", "t", "p", "", ""}, "</title><script>alert(1)</script>"});
  EXPECT_NE(html.find("&lt;b&gt;&quot;&amp;&#39;"), std::string::npos);
  EXPECT_NE(html.find("class=\"part\"><a href=\"https://www.bricklink.com/v2/catalog/catalogitem.page?P=%3Ci%3E\">"
                      "&lt;i&gt;</a>"),
            std::string::npos);
  EXPECT_NE(html.find("catalogitem.page?P=a%22\">a&quot;</a>"), std::string::npos);
  EXPECT_NE(html.find("alt=\"a&quot; in Colour &lt;script&gt;\""), std::string::npos);
  EXPECT_NE(html.find("<title>Parts list: &lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>"),
            std::string::npos);
  // A colour value that is not #RRGGBB gets no swatch: it would go into a style.
  EXPECT_EQ(html.find("url(x)"), std::string::npos);
  EXPECT_NE(html.find("<h2>Files not found</h2>\n<ul>\n<li>&lt;ghost&gt;.dat (1 reference)</li>\n"
                      "<li>two.dat (2 references)</li>"),
            std::string::npos);
  // The only markup is the page's own.
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
}

// The model's picture under the title; its sub-models after the list, each
// with its uses and what it takes, a part shown with its row's picture.
TEST_F(PartsListHtml, ShowsTheModelAndItsSubModels) {
  const BuyingListData data{"m.ldr", 3,      {{"Brick 2 x 4", true, "3001.dat", 3, {{codes.Of("4"), 3}}}},
                            {},      &codes, &colours};
  const PartsListPage plain{{"m.ldr", "t", "p", "", ""}, "Car"};
  std::string html = Html(data, plain);
  EXPECT_EQ(html.find("class=\"model\""), std::string::npos);  // nothing drawn, nothing shown
  EXPECT_EQ(html.find("Sub-models"), std::string::npos);

  PartsListPage page = plain;
  page.model.model_png = "PNG";
  page.model.model_complete = false;
  page.model.sub_models = {
      {"<wall>.ldr", "A \"wall\"", 2, {{"3001.DAT", codes.Of("4"), 1}, {"3002.dat", 5, 2}}, {{1, 3}}, "W"},
      {"tip.ldr", "", 6, {}, {}, "T"}};
  page.model.sub_models_complete = false;
  html = Html(data, page);
  EXPECT_NE(html.find("<h1>Car</h1>\n<p>"), std::string::npos);
  EXPECT_NE(html.find("<figure class=\"model\"><img alt=\"The model Car\" src=\"data:image/png;base64," +
                      Base64("PNG") + "\"></figure>\n<p class=\"note\">The model's picture is drawn in part"),
            std::string::npos);
  const std::size_t list_end = html.find("</ol>"), section = html.find("<section class=\"sub-models\">");
  ASSERT_NE(section, std::string::npos);
  EXPECT_LT(list_end, section);
  EXPECT_NE(html.find("The sub-models are listed in part", section), std::string::npos);
  EXPECT_NE(html.find("<article><img alt=\"&lt;wall&gt;.ldr\" src=\"data:image/png;base64," + Base64("W") +
                          "\"><div><h3>&lt;wall&gt;.ldr</h3><p>A &quot;wall&quot;</p>"
                          "<p class=\"uses\">Used 2 times in the model</p>",
                      section),
            std::string::npos);
  // 3001 in red is the list's first row; 3002 has no row, so no picture.
  EXPECT_NE(html.find("<li><img data-row=\"0\" alt=\"\" width=\"40\" height=\"40\"><span>1&#215; 3001 Red</span></li>"
                      "<li><span>2&#215; 3002 Sneaky</span></li><li><span>3&#215; tip.ldr</span></li>",
                      section),
            std::string::npos);
  EXPECT_NE(html.find("<h3>tip.ldr</h3><p class=\"uses\">Used 6 times in the model</p>", section), std::string::npos);
  EXPECT_NE(html.find("<img id=\"r0\" alt=\"3001 in Red\""), std::string::npos);
}

}  // namespace
}  // namespace kelvanor
