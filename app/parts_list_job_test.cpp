// The parts list with pictures: its budget of time.
#include "parts_list_job.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

// Past the page's budget, the pictures not drawn yet are left out: the page
// is complete, keeps a place for each and says so, and so does a warning.
TEST(PartsListJob, PicturesPastThePagesBudgetAreLeftOut) {
  testing::TempDir dir;
  // Geometry no real part holds: a million faces across the picture.
  std::string heavy = "0 Heavy\r\n";
  for (int k = 0; k < 2000; ++k) heavy += "4 16 -1000 0 -1000 1000 0 -1000 1000 0 1000 -1000 0 1000\r\n";
  dir.Write("lib/parts/heavy.dat", heavy);
  dir.Write("lib/parts/other.dat", CrLf({"0 Other", "3 16 0 0 0 10 0 0 0 0 10"}));
  ColourCodes codes;
  const ColourTable colours;
  const BuyingListData data{"m.ldr",
                            3,
                            {{"Heavy", false, "heavy.dat", 2, {{codes.Of("4"), 1}, {codes.Of("1"), 1}}},
                             {"Other", false, "other.dat", 1, {{codes.Of("4"), 1}}}},
                            {},
                            &codes,
                            &colours};
  std::vector<std::string> warnings;
  std::string page;
  ASSERT_TRUE(WritePartsList(
      {{"m.ldr", "today", "Kelvanor", "", ""}, "Model"}, data, *Library::Folder(dir.path() + "lib/"), warnings,
      [&](std::string_view piece) { page += piece; }, nullptr, std::chrono::seconds(0)));
  EXPECT_NE(page.find("<p class=\"note\">3 pictures are left out: drawing them all would have taken too long.</p>"),
            std::string::npos);
  EXPECT_EQ(warnings, std::vector<std::string>{"3 of 3 pictures left out: drawing them all would have taken too long"});
  std::size_t pictures = 0;
  for (std::size_t at = 0; (at = page.find("src=\"data:image/png;base64,iVBORw0KGgo", at)) != std::string::npos; ++at)
    ++pictures;
  EXPECT_EQ(pictures, 3u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

}  // namespace
}  // namespace kelvanor
