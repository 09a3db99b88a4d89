#include "mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace kelvanor::render {
namespace {

// A 3 x 4 transform: rows of a b c, d e f, g h i with x y z added.
struct Transform {
  double m[3][4];
  static Transform Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }
  Vec3 Apply(const Vec3& p) const {
    const auto row = [&](int r) { return static_cast<float>(m[r][0] * p.x + m[r][1] * p.y + m[r][2] * p.z + m[r][3]); };
    return {row(0), row(1), row(2)};
  }
  Transform Then(const float (&line)[12]) const {  // this after the reference's own
    const double own[3][4] = {{line[3], line[4], line[5], line[0]},
                              {line[6], line[7], line[8], line[1]},
                              {line[9], line[10], line[11], line[2]}};
    Transform out{};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        double sum = c == 3 ? m[r][3] : 0;
        for (int k = 0; k < 3; ++k) sum += m[r][k] * own[k][c];
        out.m[r][c] = sum;
      }
    }
    return out;
  }
};

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3& a, const Vec3& b) { return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z; }
Vec3 Normalised(const Vec3& v) {
  const double length = std::sqrt(Dot(v, v));
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
}

class Flattener {
 public:
  Flattener(GeometryLibrary& library, Mesh& mesh) : library_(library), mesh_(mesh) {}

  void Add(const FileGeometry& file, const Transform& t, Mesh::Colour colour, int depth) {
    if (file.truncated) mesh_.truncated = true;
    if (std::find(stack_.begin(), stack_.end(), &file) != stack_.end() || depth > kDeepest) return;
    stack_.push_back(&file);
    for (const auto& face : file.faces) {
      if (Full()) break;
      Mesh::Triangle out{
          {t.Apply(face.p[0]), t.Apply(face.p[1]), t.Apply(face.p[2])}, {}, ColourOf(face.colour, colour)};
      if (Finite(out.p[0]) && Finite(out.p[1]) && Finite(out.p[2])) mesh_.triangles.push_back(out);
    }
    for (const auto& edge : file.edges) {
      if (Full()) break;
      Mesh::Line out{{t.Apply(edge.p[0]), t.Apply(edge.p[1])}, ColourOf(edge.colour, colour)};
      if (Finite(out.p[0]) && Finite(out.p[1])) mesh_.lines.push_back(out);
    }
    for (const auto& line : file.optional_lines) {
      if (Full()) break;
      Mesh::OptionalLine out{{t.Apply(line.p[0]), t.Apply(line.p[1])},
                             {t.Apply(line.control[0]), t.Apply(line.control[1])},
                             ColourOf(line.colour, colour)};
      if (Finite(out.p[0]) && Finite(out.p[1]) && Finite(out.control[0]) && Finite(out.control[1]))
        mesh_.optional_lines.push_back(out);
    }
    for (const auto& reference : file.references) {
      // Files that reference each other many times over would be put in
      // place without end, though they draw nothing.
      if (Full()) break;
      if (++references_followed_ > kMostPrimitives) {
        mesh_.truncated = true;
        break;
      }
      if (const auto sub = library_.Find(reference.name))
        Add(*sub, t.Then(reference.m), Resolve(reference.colour, colour), depth + 1);
    }
    stack_.pop_back();
  }

 private:
  static constexpr int kDeepest = 64;

  bool Full() {
    if (mesh_.triangles.size() + mesh_.lines.size() + mesh_.optional_lines.size() < kMostPrimitives) return false;
    mesh_.truncated = true;
    return true;
  }
  // 16 is the colour of what references the file, 24 that colour's edge.
  static Mesh::Colour Resolve(ColourId code, Mesh::Colour outer) {
    if (code == kInheritedColour) return outer;
    if (code == kEdgeColour) return {outer.code, true};
    return {code, false};
  }
  std::uint32_t ColourOf(ColourId code, Mesh::Colour outer) {
    const Mesh::Colour colour = Resolve(code, outer);
    if (last_ < mesh_.colours.size() && mesh_.colours[last_] == colour) return last_;
    const auto it = std::find(mesh_.colours.begin(), mesh_.colours.end(), colour);
    last_ = static_cast<std::uint32_t>(it - mesh_.colours.begin());
    if (it == mesh_.colours.end()) mesh_.colours.push_back(colour);
    return last_;
  }

  GeometryLibrary& library_;
  Mesh& mesh_;
  std::vector<const FileGeometry*> stack_;
  std::uint32_t last_ = 0;
  std::size_t references_followed_ = 0;
};

// A corner's place, to 1/64 of a unit: the same point reached through
// different transforms rounds alike.
using PointKey = std::array<std::int64_t, 3>;
PointKey KeyOf(const Vec3& p) {
  const auto q = [](float v) {
    const double d = std::clamp(double{v} * 64, -1e17, 1e17);  // far beyond any part, within the key
    return static_cast<std::int64_t>(d < 0 ? d - 0.5 : d + 0.5);
  };
  return {q(p.x), q(p.y), q(p.z)};
}
struct PointHash {
  std::size_t operator()(const PointKey& k) const {
    const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    return static_cast<std::size_t>((u(k[0]) * 73856093) ^ (u(k[1]) * 19349663) ^ (u(k[2]) * 83492791));
  }
};
struct EdgeKey {
  PointKey a, b;
  bool operator==(const EdgeKey&) const = default;
};
struct EdgeHash {
  std::size_t operator()(const EdgeKey& k) const { return PointHash{}(k.a) * 31 + PointHash{}(k.b); }
};
EdgeKey EdgeOf(const Vec3& p, const Vec3& q) {
  PointKey a = KeyOf(p), b = KeyOf(q);
  if (b < a) std::swap(a, b);
  return {a, b};
}

// Each corner's normal: the faces at that point that meet this one at a
// shallow angle, with no edge line between them, are shaded as one curved
// surface. Faces may be wound either way, so normals are compared as lines.
void SmoothNormals(Mesh& mesh) {
  constexpr double kShallow = 0.76;     // cos 40 degrees: a 16-sided cylinder is curved, a box is not
  constexpr std::size_t kCrowded = 64;  // a point shared by more faces keeps them flat
  const std::size_t count = mesh.triangles.size();
  std::unordered_set<EdgeKey, EdgeHash> edge_lines;
  for (const auto& line : mesh.lines) edge_lines.insert(EdgeOf(line.p[0], line.p[1]));
  // Each face's normal, corners, and sides that an edge line runs along.
  struct Face {
    Vec3 normal;
    PointKey corners[3];
    EdgeKey hard[3];
    int hard_sides = 0;
  };
  std::vector<Face> faces(count);
  std::unordered_map<PointKey, std::vector<std::uint32_t>, PointHash> at;  // faces by corner
  for (std::uint32_t f = 0; f < count; ++f) {
    const auto& p = mesh.triangles[f].p;
    Face& face = faces[f];
    face.normal = Normalised(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])));
    for (int c = 0; c < 3; ++c) {
      face.corners[c] = KeyOf(p[c]);
      at[face.corners[c]].push_back(f);
    }
    for (int c = 0; c < 3; ++c) {
      PointKey a = face.corners[c], b = face.corners[(c + 1) % 3];
      if (b < a) std::swap(a, b);
      if (!edge_lines.empty() && edge_lines.count({a, b})) face.hard[face.hard_sides++] = {a, b};
    }
  }
  // Whether an edge line runs along a side two faces share.
  const auto separated = [&](const Face& f, const Face& g) {
    for (int i = 0; i < f.hard_sides; ++i) {
      const EdgeKey& side = f.hard[i];
      int shared = 0;
      for (const PointKey& corner : g.corners) shared += corner == side.a || corner == side.b;
      if (shared == 2) return true;
    }
    return false;
  };
  for (std::uint32_t f = 0; f < count; ++f) {
    Mesh::Triangle& triangle = mesh.triangles[f];
    const Face& face = faces[f];
    for (int c = 0; c < 3; ++c) {
      const std::vector<std::uint32_t>& around = at[face.corners[c]];
      Vec3 sum = face.normal;
      if (around.size() <= kCrowded) {
        for (const std::uint32_t g : around) {
          if (g == f) continue;
          const double cosine = Dot(face.normal, faces[g].normal);
          if (std::abs(cosine) < kShallow || separated(face, faces[g])) continue;
          const float sign = cosine < 0 ? -1.0f : 1.0f;
          const Vec3& n = faces[g].normal;
          sum = {sum.x + sign * n.x, sum.y + sign * n.y, sum.z + sign * n.z};
        }
      }
      triangle.normal[c] = Normalised(sum);
    }
  }
}

}  // namespace

Mesh BuildMesh(const FileGeometry& part, GeometryLibrary& library) {
  Mesh mesh;
  Flattener(library, mesh).Add(part, Transform::Identity(), {kInheritedColour, false}, 0);
  SmoothNormals(mesh);
  return mesh;
}

}  // namespace kelvanor::render
