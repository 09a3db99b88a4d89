/*
 * Tests DrawModelPictures end to end. Each test writes a one-part library and some model files
 * into a temporary folder, then runs the model scan and MakeBuyingList the way the app does. It
 * draws with a thirty-second budget and decodes the PNG with stb_image. Where a colour lands is
 * checked by the mean column of its pixels. The tests cover placement (a mirrored reference too),
 * the sub-model list with use counts and part tallies, and multi-part files with a reference loop.
 */
#include "model_pictures.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "colour_table.h"
#include "model_scan.h"
#include "parts_list_job.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

// A reference line in a colour, placed at x (and mirrored along x).
std::string At(int colour, int x, std::string_view name, bool mirrored = false) {
  // Builds a reference line: the colour, then the place (x, 0, 0), then the 3x3 matrix row by row;
  // mirrored puts -1 first, flipping x. For example, At(4, 100, "square.dat") gives "1 4 100 0 0 1
  // 0 0 0 1 0 0 0 1 square.dat".
  return "1 " + std::to_string(colour) + " " + std::to_string(x) + " 0 0 " + (mirrored ? "-1" : "1") +
         " 0 0 0 1 0 0 0 1 " + std::string(name);
}

// Decoded pixels, four bytes (r, g, b, a) each, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // The mean column of the pixels that are mostly this colour, or -1.
  double ColumnOf(unsigned char r, unsigned char g, unsigned char b) const {
    double sum = 0, count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        // A channel matches when it is within 80 of the wanted value. A wanted 0 must also be
        // under 40, so 60 fails even though it is within 80.
        const auto near = [](int v, int want) { return std::abs(v - want) < 80 && (want == 0 ? v < 40 : true); };
        // Pixels with alpha below 255 never count.
        if (p[3] == 255 && near(p[0], r) && near(p[1], g) && near(p[2], b)) sum += x, ++count;
      }
    // More than 20 matching pixels are needed, so a few stray pixels give no column.
    return count > 20 ? sum / count : -1;
  }
};
Picture Decode(const std::string& png) {
  Picture picture;
  int channels = 0;
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()),
                            &picture.width, &picture.height, &channels, 4);
  // When decoding fails the picture stays 0 by 0, and ColumnOf then returns -1.
  EXPECT_NE(data, nullptr);
  // The pixels are copied out before stb frees its buffer.
  if (data) picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
  stbi_image_free(data);
  return picture;
}

// A library of one flat square part, and red, blue and yellow.
class ModelPicturesTest : public ::testing::Test {
 protected:
  ModelPicturesTest() {
    // One quad in colour 16, spanning -20 to 20 in x and z at y 0, so its colour is set by
    // whatever places it.
    dir.Write("lib/parts/square.dat", CrLf({"0 Square", "4 16 -20 0 -20 20 0 -20 20 0 20 -20 0 20"}));
    // Codes 4, 1 and 14 become red, blue and yellow faces, which is what ColumnOf looks for.
    dir.Write("lib/LDConfig.ldr", CrLf({"0 !COLOUR Red CODE 4 VALUE #FF0000 EDGE #333333",
                                        "0 !COLOUR Blue CODE 1 VALUE #0000FF EDGE #333333",
                                        "0 !COLOUR Yellow CODE 14 VALUE #FFFF00 EDGE #333333"}));
  }
  // Scans the model and makes its buying list as the app does. The thirty-second budget keeps
  // timing from cutting any picture short.
  ModelPictures Draw(const std::string& model, std::vector<std::string>* warnings_out = nullptr) {
    const std::string path = dir.path() + "models/" + model;
    const auto library = Library::Folder(dir.path() + "lib/", dir.path() + "models/");
    SilentObserver silent;
    ModelScan scan(*library, silent, true);
    EXPECT_TRUE(scan.Run(path));
    const ColourTable colours(*library);
    const BuyingListData data = MakeBuyingList(path, scan, *library, colours, {});
    std::vector<std::string> warnings;
    ModelPictures pictures = DrawModelPictures(path, *library, data, std::chrono::seconds(30), warnings);
    if (warnings_out) *warnings_out = warnings;
    return pictures;
  }
  testing::TempDir dir;
};

TEST_F(ModelPicturesTest, PartsAppearWhereTheModelPlacesThemMirroredToo) {
  // Red square at x 0 and blue at x 100: red is left of blue unless the reference mirrors them.
  dir.Write("models/sub.ldr", CrLf({"0 Red then blue", At(4, 0, "square.dat"), At(1, 100, "square.dat")}));
  struct Case {
    const char* what;
    std::string line;
    bool red_left;
  } cases[] = {
      {"as it is", At(16, 0, "sub.ldr"), true},
      {"mirrored", At(16, 0, "sub.ldr", true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("models/main.ldr", CrLf({"0 Main", c.line}));
    const ModelPictures pictures = Draw("main.ldr");
    ASSERT_FALSE(pictures.model_png.empty());
    EXPECT_TRUE(pictures.model_complete);
    const Picture picture = Decode(pictures.model_png);
    EXPECT_EQ(picture.width, kModelPictureSize);
    EXPECT_LT(picture.height, kModelPictureSize);  // the empty rows above and below left out
    const double red = picture.ColumnOf(255, 0, 0), blue = picture.ColumnOf(0, 0, 255);
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    // The mirrored matrix flips x, so blue ends up left of red.
    EXPECT_EQ(red < blue, c.red_left) << red << " " << blue;
    // Fitted: the two squares span the picture but for its margin.
    EXPECT_LT(std::min(red, blue), kModelPictureSize * 0.3);
    EXPECT_GT(std::max(red, blue), kModelPictureSize * 0.7);
  }
}

TEST_F(ModelPicturesTest, EachSubModelOnceWithItsUsesAndWhatItTakes) {
  dir.Write("models/wall.ldr", CrLf({"0 A wall", At(16, 0, "square.dat"), At(16, 40, "square.dat"),
                                     At(1, 80, "square.dat"), At(16, 0, "brick.ldr")}));
  dir.Write("models/brick.ldr", CrLf({"0 A brick", At(14, 0, "square.dat")}));
  // Walls are used in red, blue and red, and the brick once directly. Each wall holds one brick,
  // so the brick's uses are 3 × 1 + 1 = 4.
  dir.Write("models/house.ldr", CrLf({"0 House", At(4, 0, "wall.ldr"), At(1, 200, "wall.ldr"), At(4, 400, "wall.ldr"),
                                      At(16, 0, "brick.ldr"), At(4, 0, "square.dat")}));
  const ModelPictures pictures = Draw("house.ldr");
  ASSERT_EQ(pictures.sub_models.size(), 2u);
  const ModelPictures::SubModel& wall = pictures.sub_models[0];
  EXPECT_EQ(wall.name, "wall.ldr");
  EXPECT_EQ(wall.description, "A wall");
  // Three references from the house, each counted once.
  EXPECT_EQ(wall.uses, 3);
  ASSERT_EQ(wall.parts.size(), 2u);  // 16 as in its first use (red), and blue
  EXPECT_EQ(wall.parts[0].colour, 4u);
  EXPECT_EQ(wall.parts[0].count, 2);
  EXPECT_EQ(wall.parts[1].colour, 1u);
  EXPECT_EQ(wall.parts[1].count, 1);
  // Pairs of (place in sub_models, count): the brick is at place 1 and the wall uses it once.
  EXPECT_EQ(wall.sub_models, (std::vector<std::pair<std::size_t, std::int64_t>>{{1, 1}}));
  const ModelPictures::SubModel& brick = pictures.sub_models[1];
  EXPECT_EQ(brick.name, "brick.ldr");
  EXPECT_EQ(brick.uses, 4);  // once in each wall, once in the house
  // The wall drawn alone in the colour of its first use: red, with blue.
  const Picture alone = Decode(wall.png);
  EXPECT_GE(alone.ColumnOf(255, 0, 0), 0);
  EXPECT_GE(alone.ColumnOf(0, 0, 255), 0);
}

TEST_F(ModelPicturesTest, MultiPartFilesLoopsAndModelsWithoutSubModels) {
  dir.Write("models/plain.ldr", CrLf({"0 Plain", At(4, 0, "square.dat"), At(1, 100, "square.dat")}));
  EXPECT_TRUE(Draw("plain.ldr").sub_models.empty());

  // FILE main.ldr comes first, so it is the model itself. "Tower.ldr" finds "tower.ldr" because
  // names are compared in lower case. top.ldr refers back to the tower, and that reference is
  // dropped rather than followed.
  dir.Write("models/multi.mpd",
            CrLf({"0 FILE main.ldr", "0 Multi-part", At(16, 0, "Tower.ldr"), "0 NOFILE", "0 FILE tower.ldr",
                  "0 A tower", At(4, 0, "square.dat"), At(16, 0, "top.ldr"), "0 NOFILE", "0 FILE top.ldr", "0 The top",
                  At(14, 0, "square.dat"), At(16, 0, "tower.ldr")}));  // back to the tower: a loop
  std::vector<std::string> warnings;
  const ModelPictures pictures = Draw("multi.mpd", &warnings);
  ASSERT_EQ(pictures.sub_models.size(), 2u);
  EXPECT_EQ(pictures.sub_models[0].name, "tower.ldr");
  EXPECT_EQ(pictures.sub_models[0].description, "A tower");
  // The loop back from top.ldr is not counted, so the tower stays at one use.
  EXPECT_EQ(pictures.sub_models[0].uses, 1);
  EXPECT_EQ(pictures.sub_models[1].name, "top.ldr");
  EXPECT_EQ(pictures.sub_models[1].uses, 1);
  EXPECT_TRUE(pictures.model_complete);
  // Leaving out a loop raises no warning.
  EXPECT_EQ(warnings, std::vector<std::string>{});
  const Picture picture = Decode(pictures.model_png);
  EXPECT_GE(picture.ColumnOf(255, 0, 0), 0);
  EXPECT_GE(picture.ColumnOf(255, 255, 0), 0);
}

}  // namespace
}  // namespace kelvanor
