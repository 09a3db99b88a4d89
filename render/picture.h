#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mesh.h"

namespace kelvanor::render {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

/// A picture: rows from the top, four bytes a pixel, alpha not premultiplied.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool complete = true;  ///< false when drawing it would have taken too long, and it was cut short
  Rgba At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

/// A square picture of size pixels of mesh, each of its colours drawn as
/// paint gives it (by mesh.colours index): seen from above, the front and
/// the right side, orthographic, fitted with a small margin, shaded by a
/// fixed light, edges in their colours, on a transparent background. The
/// same mesh and colours always give the same picture.
Image DrawPicture(const Mesh& mesh, const std::vector<Rgba>& paint, int size);

/// A colour a part is drawn in: what its main colour (16) and that
/// colour's edge (24) stand for.
struct PartColour {
  Rgba main, edge;
};

/// paint, with the mesh's colours that are the part's own (16, 24) in colour.
std::vector<Rgba> PaintIn(const Mesh& mesh, const std::vector<Rgba>& paint, const PartColour& colour);

/// The pictures DrawPicture gives of mesh in paint, the part in each of
/// colours (PaintIn), up to rounding, handed to take(colour's index,
/// picture) one by one, in any order: those all opaque are drawn once for
/// all of them.
void DrawPictures(const Mesh& mesh, const std::vector<Rgba>& paint, const std::vector<PartColour>& colours, int size,
                  const std::function<void(std::size_t, Image)>& take);

/// A part placed in a scene: its mesh, what each of the mesh's colours is
/// drawn in (the part's own already in its colour), and where, as a
/// reference line writes it: x y z a b c d e f g h i.
struct Placement {
  const Mesh* mesh;
  const std::vector<Rgba>* paint;
  float m[12];
};

/// A picture of the placed parts seen as DrawPicture sees a part, all of
/// them fitted in: size pixels across, a sample a pixel (for a picture
/// shown at half its size), the rows that hold nothing above and below
/// left out. Drawing stops at deadline; the picture is then not complete.
Image DrawScene(const std::vector<Placement>& parts, int size, std::chrono::steady_clock::time_point deadline);

/// Where a point of mesh lands in its picture of size pixels: pixels
/// across and down from the top left corner.
std::pair<double, double> PlaceInPicture(const Mesh& mesh, const Vec3& point, int size);

/// The picture as a PNG file's bytes.
std::string EncodePng(const Image& image);

}  // namespace kelvanor::render
