#pragma once

#include <cstdint>
#include <vector>

#include "geometry.h"

namespace kelvanor::render {

/// A part's geometry in the part's coordinates, every sub-file put in place,
/// with a normal at each corner of each face for shading.
struct Mesh {
  /// A colour as the part's files give it: the main colour (16) and its edge
  /// colour stay open until the part is drawn in a colour.
  struct Colour {
    ColourId code;  ///< kInheritedColour: the part's colour
    bool edge;      ///< the edge colour of code
    bool operator==(const Colour&) const = default;
  };
  struct Triangle {
    Vec3 p[3];
    Vec3 normal[3];
    std::uint32_t colour;  ///< into colours
  };
  struct Line {
    Vec3 p[2];
    std::uint32_t colour;
  };
  struct OptionalLine {
    Vec3 p[2];
    Vec3 control[2];
    std::uint32_t colour;
  };
  std::vector<Colour> colours;
  std::vector<Triangle> triangles;
  std::vector<Line> lines;
  std::vector<OptionalLine> optional_lines;
  bool truncated = false;  ///< more than kMostPrimitives: the rest is left out
};

/// The part whose own file is part, with every file it references found in
/// library; a file not found, or one that would include itself, is left out.
Mesh BuildMesh(const FileGeometry& part, GeometryLibrary& library);

}  // namespace kelvanor::render
