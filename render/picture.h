#pragma once

#include <cstdint>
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

/// Where a point of mesh lands in its picture of size pixels: pixels
/// across and down from the top left corner.
std::pair<double, double> PlaceInPicture(const Mesh& mesh, const Vec3& point, int size);

/// The picture as a PNG file's bytes.
std::string EncodePng(const Image& image);

}  // namespace kelvanor::render
