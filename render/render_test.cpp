// The renderer on tiny parts whose pictures can be reasoned about.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "model_scan.h"
#include "picture.h"
#include "temp_dir.h"
#include "text.h"

namespace kelvanor::render {
namespace {

using testing::CrLf;

constexpr int kSize = 64;
const Rgba kRed{200, 0, 0, 255};
const Rgba kBlue{0, 0, 200, 255};
const Rgba kEdge{0, 0, 0, 255};

class RenderTest : public ::testing::Test {
 protected:
  void File(std::string_view relative, std::initializer_list<std::string_view> lines) {
    dir.Write("ldraw/" + std::string(relative), CrLf(lines));
  }
  // The part put together from the library in dir.
  Mesh Part(std::string_view name) {
    library = std::make_unique<GeometryLibrary>(Library::PartFolderPaths(dir.path() + "ldraw/"));
    const auto part = library->Find(name);
    EXPECT_NE(part, nullptr) << name;
    return part ? BuildMesh(*part, *library) : Mesh{};
  }
  static Mesh FromLines(std::initializer_list<std::string_view> lines) {
    FileGeometry file;
    for (const std::string_view line : lines) file.AddLine(line);
    GeometryLibrary none(std::vector<TreeFolder>{});
    return BuildMesh(file, none);
  }
  // The pixel where a point of the mesh lands.
  static Rgba At(const Image& image, const Mesh& mesh, Vec3 point) {
    const auto [x, y] = PlaceInPicture(mesh, point, image.width);
    const bool inside = x >= 0 && y >= 0 && x < image.width && y < image.height;
    EXPECT_TRUE(inside) << point.x << " " << point.y << " " << point.z << " lands outside the picture";
    return inside ? image.At(static_cast<int>(x), static_cast<int>(y)) : Rgba{1, 2, 3, 4};
  }
  // What each colour of a mesh is drawn in: 16 red, its edge black, any
  // other code blue.
  static std::vector<Rgba> Paint(const Mesh& mesh) {
    std::vector<Rgba> paint;
    for (const Mesh::Colour& c : mesh.colours) paint.push_back(c.edge ? kEdge : c.code == 16 ? kRed : kBlue);
    return paint;
  }
  static bool Reddish(Rgba c) { return c.a == 255 && c.r > 60 && c.g == 0 && c.b == 0; }
  static bool Bluish(Rgba c) { return c.a == 255 && c.b > 60 && c.r == 0 && c.g == 0; }

  testing::TempDir dir;
  std::unique_ptr<GeometryLibrary> library;
};

TEST_F(RenderTest, ATriangleAndAQuadCoverWhatTheyShouldAndNoMore) {
  const Vec3 a{0, 0, 0}, b{40, 0, 0}, c{0, 0, 40};  // on the ground, seen from above
  const Mesh triangle = FromLines({"3 16 0 0 0 40 0 0 0 0 40"});
  const Image image = DrawPicture(triangle, Paint(triangle), kSize);
  ASSERT_EQ(image.width, kSize);
  EXPECT_TRUE(Reddish(At(image, triangle, {(a.x + b.x + c.x) / 3, 0, (a.z + b.z + c.z) / 3})));
  // Beside it, and in the picture's corners: nothing.
  EXPECT_EQ(At(image, triangle, {-5, 0, 20}).a, 0);
  for (const auto& [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
    EXPECT_EQ(image.At(x, y).a, 0);

  // A quad is two triangles that meet without a gap.
  const Mesh quad = FromLines({"4 16 0 0 0 40 0 0 40 0 40 0 0 40"});
  ASSERT_EQ(quad.triangles.size(), 2u);
  const Image square = DrawPicture(quad, Paint(quad), kSize);
  for (const Vec3 p : {Vec3{20, 0, 20}, Vec3{5, 0, 35}, Vec3{35, 0, 5}, Vec3{20, 0, 2}})
    EXPECT_TRUE(Reddish(At(square, quad, p))) << p.x << " " << p.z;
  EXPECT_EQ(At(square, quad, {-5, 0, 15}).a, 0);
}

// A 1 x 1 brick's top shows its colour as the library gives it; its front
// and right side are darker, in two tones, and neither far below it.
TEST_F(RenderTest, TheFaceTurnedToTheLightShowsTheColourItself) {
  const Mesh brick = FromLines({"4 16 -10 -24 -10 10 -24 -10 10 -24 10 -10 -24 10",  // top
                                "4 16 -10 0 -10 10 0 -10 10 -24 -10 -10 -24 -10",    // front
                                "4 16 10 0 -10 10 0 10 10 -24 10 10 -24 -10",        // right side
                                "4 16 -10 0 10 -10 0 -10 -10 -24 -10 -10 -24 10",    // left side
                                "4 16 10 0 10 -10 0 10 -10 -24 10 10 -24 10",        // back
                                "4 16 -10 0 -10 -10 0 10 10 0 10 10 0 -10"});        // bottom
  const Rgba yellow{242, 205, 55, 255};
  const Image image = DrawPicture(brick, std::vector<Rgba>(brick.colours.size(), yellow), kSize);
  const auto share = [&](Vec3 p) {
    const Rgba c = At(image, brick, p);
    EXPECT_EQ(c.a, 255);
    return std::array<double, 3>{c.r / 242.0, c.g / 205.0, c.b / 55.0};
  };
  const auto top = share({0, -24, 0}), front = share({0, -12, -10}), side = share({10, -12, 0});
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(top[k], 1.0, 0.02) << k;
    EXPECT_NEAR(front[k], 0.80, 0.03) << k;
    EXPECT_NEAR(side[k], 0.66, 0.03) << k;
  }
}

TEST_F(RenderTest, SubFilesArePutInPlaceMirroredToo) {
  // A triangle on the +X side, and the same mirrored to the -X side in
  // another colour.
  File("parts/s/half.dat", {"0 Half", "3 16 10 0 0 40 0 0 10 0 30"});
  File("parts/part.dat",
       {"0 Part", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\half.dat", "1 4 0 0 0 -1 0 0 0 1 0 0 0 1 S/HALF.DAT"});
  const Mesh mesh = Part("part.dat");
  ASSERT_EQ(mesh.triangles.size(), 2u);
  const Image image = DrawPicture(mesh, Paint(mesh), kSize);
  EXPECT_TRUE(Reddish(At(image, mesh, {20, 0, 10})));
  EXPECT_TRUE(Bluish(At(image, mesh, {-20, 0, 10})));
  EXPECT_EQ(At(image, mesh, {0, 0, 25}).a, 0);  // the gap between them
}

TEST_F(RenderTest, SixteenAndTwentyFourTakeTheColourOfTheReference) {
  File("p/inner.dat", {"3 16 0 0 0 1 0 0 0 0 1", "2 24 0 0 0 1 0 0", "3 2 0 0 0 1 0 0 0 0 1"});
  File("parts/part.dat", {"3 16 0 0 0 1 0 0 0 0 1", "2 24 0 0 0 1 0 0", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 inner.dat",
                          "1 16 0 0 0 1 0 0 0 1 0 0 0 1 inner.dat", "1 24 0 0 0 1 0 0 0 1 0 0 0 1 inner.dat"});
  const Mesh mesh = Part("part.dat");
  const std::vector<Mesh::Colour> expected = {
      {16, false}, {16, true},             // the part's own: open until it is drawn
      {4, false},  {2, false}, {4, true},  // through a reference in 4
                                           // through one in 16 the part's again; through one in 24 its edge colour
  };
  EXPECT_EQ(mesh.colours, expected);
  std::size_t edge_faces = 0;
  for (const auto& t : mesh.triangles) edge_faces += mesh.colours[t.colour] == Mesh::Colour{16, true};
  EXPECT_EQ(edge_faces, 1u);
}

TEST_F(RenderTest, OptionalLinesAreDrawnWhereBothControlPointsAreOnOneSide) {
  // Two optional lines on a face, across x.
  const Mesh mesh = FromLines({"4 16 0 0 0 40 0 0 40 0 40 0 0 40", "5 24 5 0 30 15 0 30 5 0 20 15 0 25",
                               "5 24 25 0 30 35 0 30 25 0 20 35 0 40"});
  ASSERT_EQ(mesh.optional_lines.size(), 2u);
  const Image image = DrawPicture(mesh, Paint(mesh), kSize);
  const Rgba drawn = At(image, mesh, {10, 0, 30});      // both control points before it
  const Rgba not_drawn = At(image, mesh, {30, 0, 30});  // one before, one behind
  EXPECT_TRUE(Reddish(not_drawn));
  EXPECT_LT(drawn.r, not_drawn.r / 3);  // mostly the edge's black
}

TEST_F(RenderTest, TranslucentFacesLetWhatIsBehindShowThrough) {
  const Mesh mesh = FromLines({"4 16 0 0 0 40 0 0 40 0 40 0 0 40", "4 2 10 -2 10 30 -2 10 30 -2 30 10 -2 30"});
  std::vector<Rgba> paint = Paint(mesh);
  paint[1].a = 128;  // the blue one above is translucent
  const Image image = DrawPicture(mesh, paint, kSize);
  const Rgba both = At(image, mesh, {20, -2, 20});
  EXPECT_EQ(both.a, 255);
  EXPECT_GT(both.r, 20);  // the red below
  EXPECT_GT(both.b, 20);  // the blue above
  const Mesh glass_only = FromLines({"3 2 0 0 0 40 0 0 0 0 40"});
  const Image alone = DrawPicture(glass_only, {{0, 0, 200, 128}}, kSize);
  const Rgba glass = At(alone, glass_only, {10, 0, 10});
  EXPECT_NEAR(glass.a, 128, 2);
}

TEST_F(RenderTest, TheSamePartGivesTheSameBytes) {
  File("p/stud.dat", {"4 16 -6 0 -6 6 0 -6 6 0 6 -6 0 6", "2 24 -6 0 -6 6 0 -6", "5 24 0 0 0 0 -4 0 1 0 0 -1 0 0"});
  File("parts/part.dat", {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat", "1 4 20 0 0 1 0 0 0 1 0 0 0 1 stud.dat",
                          "4 16 -10 4 -10 30 4 -10 30 4 10 -10 4 10"});
  const Mesh mesh = Part("part.dat");
  const std::string first = EncodePng(DrawPicture(mesh, Paint(mesh), 192));
  EXPECT_EQ(first.substr(1, 3), "PNG");
  EXPECT_EQ(EncodePng(DrawPicture(Part("part.dat"), Paint(mesh), 192)), first);
}

// A part drawn for several colours at once: colour by colour, the picture
// drawn for that colour alone, up to rounding; a translucent one too.
TEST_F(RenderTest, APartDrawnInManyColoursAtOnceIsEachColoursOwnPicture) {
  File("p/stud.dat", {"4 16 -6 0 -6 6 0 -6 6 0 6 -6 0 6", "2 24 -6 0 -6 6 0 -6", "5 24 0 0 0 0 -4 0 1 0 0 -1 0 0",
                      "3 16 -6 0 -6 0 -8 0 6 0 -6"});
  File("parts/part.dat", {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat", "1 4 20 0 0 1 0 0 0 1 0 0 0 1 stud.dat",
                          "4 16 -10 4 -10 30 4 -10 30 4 10 -10 4 10", "2 0 -10 4 -10 30 4 10"});
  const Mesh mesh = Part("part.dat");
  std::vector<Rgba> paint;
  for (const Mesh::Colour& c : mesh.colours) paint.push_back(c.code == 4 ? kRed : kEdge);
  const std::vector<PartColour> colours = {{{255, 255, 255, 255}, {51, 51, 51, 255}},
                                           {{5, 19, 29, 255}, {89, 89, 89, 255}},
                                           {{0, 32, 160, 128}, {0, 0, 0, 255}},  // translucent
                                           {{245, 205, 47, 255}, {51, 51, 51, 255}}};
  std::vector<Image> together(colours.size());
  DrawPictures(mesh, paint, colours, kSize, [&](std::size_t k, Image image) { together[k] = std::move(image); });
  for (std::size_t k = 0; k < colours.size(); ++k) {
    SCOPED_TRACE(k);
    const Image alone = DrawPicture(mesh, PaintIn(mesh, paint, colours[k]), kSize);
    ASSERT_EQ(together[k].rgba.size(), alone.rgba.size());
    int most = 0;
    for (std::size_t i = 0; i < alone.rgba.size(); ++i)
      most = std::max(most, std::abs(together[k].rgba[i] - alone.rgba[i]));
    EXPECT_LE(most, 1);
    EXPECT_EQ(together[k].complete, alone.complete);
  }
  EXPECT_NE(together[0].rgba, together[1].rgba);
}

// Past its budget the library drops the files no one holds, the least
// lately used first, and reads them again when asked for.
TEST_F(RenderTest, GeometryKeptWithinItsBudget) {
  std::string faces;
  for (int k = 0; k < 100; ++k) faces += "3 16 0 0 0 1 0 0 0 0 1\r\n";
  const auto name = [](const char* start, int k) {
    return std::string(start).append(std::to_string(k)).append(".dat");
  };
  for (int k = 0; k < 20; ++k) dir.Write(name("ldraw/parts/p", k), faces);
  const std::size_t one = [&] {
    GeometryLibrary unbounded(Library::PartFolderPaths(dir.path() + "ldraw/"));
    unbounded.Find("p0.dat");
    return unbounded.held();
  }();
  GeometryLibrary small(Library::PartFolderPaths(dir.path() + "ldraw/"), 4 * one);
  const auto held = small.Find("p0.dat");  // in use: never dropped
  for (int k = 1; k < 20; ++k) {
    ASSERT_NE(small.Find(text::ToUpper(name("p", k))), nullptr);
    EXPECT_LE(small.held(), 5 * one);
  }
  EXPECT_EQ(small.Find("p0.dat"), held);
  const auto again = small.Find("p1.dat");  // dropped long since: read anew
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->faces.size(), 100u);
}

// Files no library should hold: a picture, possibly empty, in good time.
TEST_F(RenderTest, BadGeometryGivesAPictureAndNeverHangs) {
  File("parts/self.dat", {"3 16 0 0 0 10 0 0 0 0 10", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 self.dat"});
  File("parts/zero.dat", {"3 16 0 0 0 10 0 0 0 0 10", "1 16 0 0 0 0 0 0 0 0 0 0 0 0 self.dat"});
  File("parts/odd.dat", {"3 16 0 0 0 0 0 0 0 0 0", "3 16 0 0 0 1 1 1 2 2 2", "3 16 nan 0 0 1 0 0 0 0 1",
                         "3 16 1e300 0 0 1 0 0 0 0 1", "4 16 1", "1 16 0 0 0 1e30 0 0 0 1e30 0 0 0 1e30 self.dat",
                         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 missing.dat", "3 16 0 0 0 10 0 0 0 0 10"});
  // Forty files, each using the next twice: 2 to the power of 40 faces.
  for (int k = 0; k < 40; ++k) {
    const std::string next = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 f" + std::to_string(k + 1) + ".dat";
    File("p/f" + std::to_string(k) + ".dat", {next, next});
  }
  File("p/f40.dat", {"3 16 0 0 0 10 0 0 0 0 10"});
  std::string faces = "0 Many faces\r\n";
  for (int k = 0; k < 10'000; ++k) faces += "3 16 0 0 0 10 0 0 0 0 10\r\n";
  dir.Write("ldraw/p/faces.dat", faces);
  std::string many = "0 Ten million faces\r\n";
  for (int k = 0; k < 1'000; ++k) many += "1 16 " + std::to_string(k) + " 0 0 1 0 0 0 1 0 0 0 1 faces.dat\r\n";
  dir.Write("ldraw/parts/many.dat", many);

  for (const char* name : {"self.dat", "zero.dat", "odd.dat", "f0.dat", "many.dat"}) {
    SCOPED_TRACE(name);
    const Mesh mesh = Part(name);
    const Image image = DrawPicture(mesh, Paint(mesh), 96);
    EXPECT_EQ(image.rgba.size(), 96u * 96 * 4);
    EXPECT_FALSE(EncodePng(image).empty());
    // Left unfinished, and said so, when there is too much.
    EXPECT_EQ(mesh.truncated, std::string(name) == "many.dat" || std::string(name) == "f0.dat");
  }
  // The degenerate two, the good one and self.dat's at 1e30 times its size;
  // nan and 1e300 are left out, self.dat in itself too.
  EXPECT_EQ(Part("odd.dat").triangles.size(), 4u);
  EXPECT_EQ(Part("many.dat").triangles.size(), kMostPrimitives);
}

}  // namespace
}  // namespace kelvanor::render
