#include "picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace kelvanor::render {
namespace {

constexpr int kSamples = 2;         // per pixel, across and down: the antialiasing
constexpr double kMargin = 0.04;    // of the picture's side, all round
constexpr double kEdgeWidth = 1.1;  // in pixels
constexpr double kMostWork = 4e8;   // samples looked at for one picture, at most

struct Vec {
  double x, y, z;
};
Vec Normalised(Vec v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0 ? Vec{v.x / length, v.y / length, v.z / length} : Vec{0, 0, 0};
}
double Dot(const Vec& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The camera 30 degrees above and 45 degrees round from the front (LDraw's
// -Z side) towards the right (+X); LDraw's -Y is up. right x up = back, as
// in the part's own right-handed coordinates, so nothing is mirrored.
struct Camera {
  Vec right, up, back;
};
Camera MakeCamera() {
  const double pi = std::acos(-1.0);
  const double down = 30 * pi / 180, round = 45 * pi / 180;
  const Vec back{std::cos(down) * std::sin(round), -std::sin(down), -std::cos(down) * std::cos(round)};
  // right = world up (0, -1, 0) x back; up = back x right.
  const Vec right = Normalised({-back.z, 0, back.x});
  const Vec up{back.y * right.z - back.z * right.y, back.z * right.x - back.x * right.z,
               back.x * right.y - back.y * right.x};
  return {right, up, back};
}
const Camera& TheCamera() {
  static const Camera camera = MakeCamera();
  return camera;
}

// The light comes from above, in front and a little from the left, in the
// camera's terms. A face turned to it shows its colour as the library gives
// it (a brick's top), others less, down to kAmbient: a brick's front comes
// out at 80 % of its colour and its right side at 66 %, three tones that
// still read as the colour.
const Vec kLight = Normalised({-0.212, 0.583, 0.990});
constexpr double kAmbient = 0.55;
// The light a face straight up gets: it shows the colour itself.
double TopLight() {
  const Camera& camera = TheCamera();
  const Vec3 up{0, -1, 0};
  return Dot(camera.right, up) * kLight.x + Dot(camera.up, up) * kLight.y + Dot(camera.back, up) * kLight.z;
}

struct Point {
  double x, y, z;  // samples across and down; z grows towards the camera
};

struct Colour {
  float r, g, b, a;  // alpha premultiplied
};

class Canvas {
 public:
  // The buffers are the thread's own, kept from one picture to the next:
  // a new one for each would be found anew in memory, page by page.
  // samples: across and down per pixel of the picture it gives.
  // rows: how many, when fewer than side (a wide model's picture).
  explicit Canvas(int side, int samples = kSamples, int rows = 0)
      : side_(side),
        rows_(rows > 0 ? rows : side),
        samples_(samples),
        depth_(Buffer<float>()),
        colour_(Buffer<Colour>()) {
    const std::size_t count = static_cast<std::size_t>(side) * rows_;
    depth_.assign(count, -std::numeric_limits<float>::infinity());
    colour_.assign(count, Colour{0, 0, 0, 0});
  }

  enum class Mode { kOpaque, kBlend };

  // Fills a triangle, colours at its corners (premultiplied). Opaque faces
  // hide what is behind them; blended ones show it through; lines are drawn
  // over faces they lie on, up to bias nearer.
  void Fill(const Point (&p)[3], const Colour (&c)[3], Mode mode, double bias = 0) {
    // A flat face, as most are, has one colour throughout.
    const auto same = [](const Colour& u, const Colour& v) {
      return u.r == v.r && u.g == v.g && u.b == v.b && u.a == v.a;
    };
    const bool flat = same(c[0], c[1]) && same(c[0], c[2]);
    Cover(p, mode == Mode::kOpaque, bias, [&](std::size_t i, double w0, double w1, double w2) {
      const auto mix = [&](float Colour::*part) {
        return static_cast<float>(w0 * (c[0].*part) + w1 * (c[1].*part) + w2 * (c[2].*part));
      };
      const Colour source = flat ? c[0] : Colour{mix(&Colour::r), mix(&Colour::g), mix(&Colour::b), mix(&Colour::a)};
      Colour& target = colour_[i];
      if (mode == Mode::kOpaque) {
        target = source;
      } else {
        const float keep = 1 - source.a;
        target = {source.r + target.r * keep, source.g + target.g * keep, source.b + target.b * keep,
                  source.a + target.a * keep};
      }
    });
  }

  // Calls shade(sample, w0, w1, w2) for each sample of the triangle in front
  // of what is there (by bias more), with its corners' weights; an opaque
  // triangle hides what is behind it from then on.
  template <typename Shade>
  void Cover(const Point (&p)[3], bool opaque, double bias, Shade&& shade) {
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (!(std::abs(area) > 1e-12) || work_ > kMostWork) return;
    const auto lo = [&](double u, double v, double w) {
      return std::max(0, static_cast<int>(std::floor(std::clamp(std::min({u, v, w}), -1.0, double(side_)))));
    };
    const auto hi = [&](double u, double v, double w) {
      return std::min(side_ - 1, static_cast<int>(std::ceil(std::clamp(std::max({u, v, w}), -1.0, double(side_)))));
    };
    const int x0 = lo(p[0].x, p[1].x, p[2].x), x1 = hi(p[0].x, p[1].x, p[2].x);
    const int y0 = lo(p[0].y, p[1].y, p[2].y), y1 = std::min(rows_ - 1, hi(p[0].y, p[1].y, p[2].y));
    if (x0 > x1 || y0 > y1) return;
    work_ += y1 - y0 + 1;
    // Each corner's weight at a sample (sx, sy) is a * sx + b * sy + c;
    // all three are positive inside.
    double wa[3], wb[3], wc[3];
    for (int k = 0; k < 3; ++k) {
      const Point& u = p[(k + 1) % 3];
      const Point& v = p[(k + 2) % 3];
      wa[k] = (u.y - v.y) / area;
      wb[k] = (v.x - u.x) / area;
      wc[k] = (u.x * v.y - v.x * u.y) / area;
    }
    for (int y = y0; y <= y1; ++y) {
      const double sy = y + 0.5;
      // Only the samples of the row inside all three sides are looked at,
      // so that a long thin line costs no more than its area.
      double from = x0 + 0.5, to = x1 + 0.5;
      for (int k = 0; k < 3; ++k) {
        const double rest = wb[k] * sy + wc[k];
        if (wa[k] > 0)
          from = std::max(from, -rest / wa[k]);
        else if (wa[k] < 0)
          to = std::min(to, -rest / wa[k]);
        else if (rest < 0)
          to = from - 1;
      }
      if (!(from <= to)) continue;
      const int first = std::max(x0, static_cast<int>(std::ceil(from - 0.5)));
      const int last = std::min(x1, static_cast<int>(std::floor(to - 0.5)));
      work_ += last - first + 1;
      for (int x = first; x <= last; ++x) {
        const double sx = x + 0.5;
        const double w0 = wa[0] * sx + wb[0] * sy + wc[0];
        const double w1 = wa[1] * sx + wb[1] * sy + wc[1];
        const double w2 = 1 - w0 - w1;
        if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
        const double z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
        const std::size_t i = static_cast<std::size_t>(y) * side_ + x;
        if (!(z + bias > double{depth_[i]})) continue;
        shade(i, w0, w1, w2);
        if (opaque) depth_[i] = static_cast<float>(z);
      }
    }
  }

  // A line as a band kEdgeWidth pixels wide, its ends squared off.
  void Line(const Point& a, const Point& b, const Colour& colour, double half_width, double bias) {
    const Colour c[3] = {colour, colour, colour};
    Band(a, b, half_width, [&](const Point(&q)[3]) { Fill(q, c, Mode::kBlend, bias); });
  }

  // The two triangles of a line's band to fill(triangle).
  template <typename FillTriangle>
  static void Band(const Point& a, const Point& b, double half_width, FillTriangle&& fill) {
    double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length > 1e-9) {
      dx = dx / length * half_width;
      dy = dy / length * half_width;
    } else {
      dx = half_width;
      dy = 0;
    }
    const Point q[4] = {{a.x - dx - dy, a.y - dy + dx, a.z},
                        {a.x - dx + dy, a.y - dy - dx, a.z},
                        {b.x + dx + dy, b.y + dy - dx, b.z},
                        {b.x + dx - dy, b.y + dy + dx, b.z}};
    fill({q[0], q[1], q[2]});
    fill({q[0], q[2], q[3]});
  }

  // The picture of what covers each sample (nothing, or a colour index and
  // its light), each pixel the mean of its samples, as Shrink gives it.
  template <typename ColourOf>
  Image Resolve(const std::vector<std::uint32_t>& index, const std::vector<float>& light, ColourOf&& colour_of,
                int size) const {
    Image image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4), work_ <= kMostWork};
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float r = 0, g = 0, b = 0;
        float covered = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const std::size_t i = static_cast<std::size_t>(y * kSamples + sy) * side_ + x * kSamples + sx;
            if (index[i] == kNothing) continue;
            const Colour& c = colour_of(index[i]);
            r += c.r * light[i], g += c.g * light[i], b += c.b * light[i];
            ++covered;
          }
        }
        if (covered == 0) continue;  // nothing there: clear
        std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
        out[0] = Byte(r / covered), out[1] = Byte(g / covered), out[2] = Byte(b / covered);
        out[3] = Byte(covered / (kSamples * kSamples));
      }
    }
    return image;
  }
  static constexpr std::uint32_t kNothing = ~std::uint32_t{0};

  // 0 to 1 as 0 to 255, rounded.
  static std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

  // Each pixel the mean of its samples.
  Image Shrink(int size) const {
    const int height = rows_ * size / side_;
    Image image{size, height, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * height * 4),
                work_ <= kMostWork};
    const auto byte = Byte;
    const int n = samples_;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < size; ++x) {
        double r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < n; ++sy) {
          for (int sx = 0; sx < n; ++sx) {
            const Colour& c = colour_[static_cast<std::size_t>(y * n + sy) * side_ + x * n + sx];
            r += c.r, g += c.g, b += c.b, a += c.a;
          }
        }
        std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
        if (a > 0) {
          out[0] = byte(r / a), out[1] = byte(g / a), out[2] = byte(b / a);
          out[3] = byte(a / (n * n));
        }
      }
    }
    return image;
  }

 private:
  int side_;
  int rows_;
  int samples_;

 public:
  // A buffer of the thread's own, kept from one picture to the next: a new
  // one for each would be found anew in memory, page by page.
  template <typename T, int kWhich = 0>
  static std::vector<T>& Buffer() {
    thread_local std::vector<T> buffer;
    return buffer;
  }
  // Gives the thread's buffers back.
  static void Release() {
    std::vector<float>().swap(Buffer<float>());
    std::vector<Colour>().swap(Buffer<Colour>());
  }

 private:
  std::vector<float>& depth_;
  std::vector<Colour>& colour_;
  double work_ = 0;
};

Colour Premultiplied(const Rgba& c, double light) {
  const float a = c.a / 255.0f;
  const auto channel = [&](std::uint8_t v) { return static_cast<float>(std::min(1.0, v / 255.0 * light) * a); };
  return {channel(c.r), channel(c.g), channel(c.b), a};
}

// How a mesh is fitted into a picture: by what it draws, with a margin.
struct Fit {
  // What is drawn, as the camera sees it.
  struct Bounds {
    double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
    void Extend(const Vec3& p) {
      const Point v = View(p);
      left = std::min(left, v.x), right = std::max(right, v.x);
      top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
  };
  bool empty = true;
  double scale = 1, mid_x = 0, mid_y = 0, centre = 0, centre_y = 0;

  Fit(const Mesh& mesh, int side) : Fit(BoundsOf(mesh), side) {}
  static Bounds BoundsOf(const Mesh& mesh) {
    Bounds bounds;
    for (const auto& t : mesh.triangles)
      for (const Vec3& p : t.p) bounds.Extend(p);
    for (const auto& l : mesh.lines)
      for (const Vec3& p : l.p) bounds.Extend(p);
    return bounds;
  }
  Fit(const Bounds& b, int side) {
    const double left = b.left, right = b.right, top = b.top, bottom = b.bottom;
    const double extent = std::max(right - left, bottom - top);
    if (!std::isfinite(extent)) return;  // nothing to draw
    scale = extent > 0 ? side * (1 - 2 * kMargin) / extent : 1;
    if (!std::isfinite(scale)) return;
    empty = false;
    mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
    centre = centre_y = side / 2.0;
  }
  static Point View(const Vec3& p) {
    const Camera& camera = TheCamera();
    return {Dot(camera.right, p), -Dot(camera.up, p), Dot(camera.back, p)};
  }
  Point Place(const Vec3& p) const {
    const Point v = View(p);
    return {(v.x - mid_x) * scale + centre, (v.y - mid_y) * scale + centre_y, v.z * scale};
  }
};

// How much light each corner of a face gets: lit on the side that faces
// the camera, whichever way it is wound.
void CornerLights(const Mesh::Triangle& t, double (&light)[3]) {
  const Camera& camera = TheCamera();
  const Vec3 a = t.p[0], b = t.p[1], c = t.p[2];
  const Vec3 face{(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y),
                  (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                  (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
  const double toward = Dot(camera.back, face) < 0 ? -1 : 1;
  for (int k = 0; k < 3; ++k) {
    const Vec3& n = t.normal[k];
    const Vec lit{toward * Dot(camera.right, n), toward * Dot(camera.up, n), toward * Dot(camera.back, n)};
    static const double top = TopLight();
    const double diffuse = std::max(0.0, lit.x * kLight.x + lit.y * kLight.y + lit.z * kLight.z) / top;
    light[k] = std::min(1.0, kAmbient + (1 - kAmbient) * diffuse);
  }
}

// Whether every colour of the mesh is opaque in paint.
bool Opaque(const Mesh& mesh, const std::vector<Rgba>& paint) {
  for (std::size_t k = 0; k < mesh.colours.size() && k < paint.size(); ++k)
    if (paint[k].a < 255) return false;
  return true;
}

constexpr Rgba kNoPaint{160, 160, 160, 255};

}  // namespace

std::pair<double, double> PlaceInPicture(const Mesh& mesh, const Vec3& point, int size) {
  const Fit fit(mesh, size);
  const Point p = fit.Place(point);
  return {p.x, p.y};
}

Image DrawPicture(const Mesh& mesh, const std::vector<Rgba>& paint, int size) {
  const int side = size * kSamples;
  Canvas canvas(side);
  const Fit fit(mesh, side);
  if (fit.empty) return canvas.Shrink(size);
  const double scale = fit.scale;
  const auto place = [&](const Vec3& p) { return fit.Place(p); };
  const auto colour = [&](std::uint32_t k) { return k < paint.size() ? paint[k] : kNoPaint; };

  // Faces: the opaque ones first, then the translucent ones from the back.
  std::vector<std::uint32_t> translucent;
  const auto draw_face = [&](const Mesh::Triangle& t, Canvas::Mode mode) {
    const Point p[3] = {place(t.p[0]), place(t.p[1]), place(t.p[2])};
    double light[3];
    CornerLights(t, light);
    const Colour corners[3] = {Premultiplied(colour(t.colour), light[0]), Premultiplied(colour(t.colour), light[1]),
                               Premultiplied(colour(t.colour), light[2])};
    canvas.Fill(p, corners, mode);
  };
  for (std::uint32_t k = 0; k < mesh.triangles.size(); ++k) {
    if (colour(mesh.triangles[k].colour).a < 255)
      translucent.push_back(k);
    else
      draw_face(mesh.triangles[k], Canvas::Mode::kOpaque);
  }

  // Edges over the faces they lie on, hidden by those in front.
  const double half_width = kEdgeWidth * kSamples / 2;
  const double bias = 1.5 * half_width + 0.5 * scale;
  for (const auto& l : mesh.lines)
    canvas.Line(place(l.p[0]), place(l.p[1]), Premultiplied(colour(l.colour), 1), half_width, bias);
  // An optional line outlines a curved surface where it turns away: where
  // both control points are on the same side of it.
  for (const auto& l : mesh.optional_lines) {
    const Point a = place(l.p[0]), b = place(l.p[1]), c0 = place(l.control[0]), c1 = place(l.control[1]);
    const auto side_of = [&](const Point& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    if (side_of(c0) * side_of(c1) > 0) canvas.Line(a, b, Premultiplied(colour(l.colour), 1), half_width, bias);
  }

  std::vector<double> depth(translucent.size());
  for (std::size_t k = 0; k < translucent.size(); ++k) {
    const auto& t = mesh.triangles[translucent[k]];
    depth[k] = place(t.p[0]).z + place(t.p[1]).z + place(t.p[2]).z;
  }
  std::vector<std::size_t> order(translucent.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
  for (const std::size_t k : order) draw_face(mesh.triangles[translucent[k]], Canvas::Mode::kBlend);
  return canvas.Shrink(size);
}

}  // namespace kelvanor::render

namespace kelvanor::render {

std::vector<Rgba> PaintIn(const Mesh& mesh, const std::vector<Rgba>& paint, const PartColour& colour) {
  std::vector<Rgba> out = paint;
  out.resize(std::max(out.size(), mesh.colours.size()), kNoPaint);
  for (std::size_t c = 0; c < mesh.colours.size(); ++c)
    if (mesh.colours[c].code == kInheritedColour) out[c] = mesh.colours[c].edge ? colour.edge : colour.main;
  return out;
}

void DrawPictures(const Mesh& mesh, const std::vector<Rgba>& paint, const std::vector<PartColour>& colours, int size,
                  const std::function<void(std::size_t, Image)>& take) {
  // Translucent colours show what is behind them: drawn on their own.
  std::vector<std::size_t> shared;
  for (std::size_t k = 0; k < colours.size(); ++k) {
    std::vector<Rgba> full = PaintIn(mesh, paint, colours[k]);
    if (Opaque(mesh, full))
      shared.push_back(k);
    else
      take(k, DrawPicture(mesh, full, size));
  }
  if (shared.size() == 1) take(shared[0], DrawPicture(mesh, PaintIn(mesh, paint, colours[shared[0]]), size));
  if (shared.size() < 2) return;

  // What covers each sample, and its light, for every colour at once.
  const int side = size * kSamples;
  Canvas canvas(side);
  const Fit fit(mesh, side);
  const std::size_t samples = static_cast<std::size_t>(side) * side;
  std::vector<std::uint32_t>& index = Canvas::Buffer<std::uint32_t>();
  std::vector<float>& light = Canvas::Buffer<float, 1>();
  index.assign(samples, Canvas::kNothing);
  light.assign(samples, 0);
  if (!fit.empty) {
    const auto place = [&](const Vec3& p) { return fit.Place(p); };
    for (const Mesh::Triangle& t : mesh.triangles) {
      const Point p[3] = {place(t.p[0]), place(t.p[1]), place(t.p[2])};
      double l[3];
      CornerLights(t, l);
      const bool flat = l[0] == l[1] && l[0] == l[2];
      canvas.Cover(p, true, 0, [&](std::size_t i, double w0, double w1, double w2) {
        index[i] = t.colour;
        light[i] = static_cast<float>(flat ? l[0] : w0 * l[0] + w1 * l[1] + w2 * l[2]);
      });
    }
    const double half_width = kEdgeWidth * kSamples / 2;
    const double bias = 1.5 * half_width + 0.5 * fit.scale;
    const auto line = [&](const Point& a, const Point& b, std::uint32_t colour) {
      Canvas::Band(a, b, half_width, [&](const Point(&q)[3]) {
        canvas.Cover(q, false, bias, [&](std::size_t i, double, double, double) {
          index[i] = colour;
          light[i] = 1;
        });
      });
    };
    for (const auto& l : mesh.lines) line(place(l.p[0]), place(l.p[1]), l.colour);
    for (const auto& l : mesh.optional_lines) {
      const Point a = place(l.p[0]), b = place(l.p[1]), c0 = place(l.control[0]), c1 = place(l.control[1]);
      const auto side_of = [&](const Point& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
      if (side_of(c0) * side_of(c1) > 0) line(a, b, l.colour);
    }
  }
  // Only the part's own colour and its edge change from one to the next.
  std::vector<Colour> premultiplied;
  for (const Rgba& c : PaintIn(mesh, paint, colours[shared[0]])) premultiplied.push_back(Premultiplied(c, 1));
  const Colour grey = Premultiplied(kNoPaint, 1);
  for (const std::size_t k : shared) {
    for (std::size_t c = 0; c < mesh.colours.size(); ++c)
      if (mesh.colours[c].code == kInheritedColour)
        premultiplied[c] = Premultiplied(mesh.colours[c].edge ? colours[k].edge : colours[k].main, 1);
    take(k, canvas.Resolve(
                index, light,
                [&](std::uint32_t c) -> const Colour& { return c < premultiplied.size() ? premultiplied[c] : grey; },
                size));
  }
}

namespace {

// A point of a part placed by a reference's numbers.
Vec3 Placed(const float (&m)[12], const Vec3& p) {
  return {m[0] + m[3] * p.x + m[4] * p.y + m[5] * p.z, m[1] + m[6] * p.x + m[7] * p.y + m[8] * p.z,
          m[2] + m[9] * p.x + m[10] * p.y + m[11] * p.z};
}
// A corner's normal turned by the same numbers, facing the way the face's
// turned corners wind (a mirror turns their winding round); its length does
// not matter to the light.
Vec3 Turned(const float (&m)[12], const Vec3& n, float winding) {
  return {winding * (m[3] * n.x + m[4] * n.y + m[5] * n.z), winding * (m[6] * n.x + m[7] * n.y + m[8] * n.z),
          winding * (m[9] * n.x + m[10] * n.y + m[11] * n.z)};
}
float Winding(const float (&m)[12]) {
  const double det = double{m[3]} * (double{m[7]} * m[11] - double{m[8]} * m[10]) -
                     double{m[4]} * (double{m[6]} * m[11] - double{m[8]} * m[9]) +
                     double{m[5]} * (double{m[6]} * m[10] - double{m[7]} * m[9]);
  return det < 0 ? -1.0f : 1.0f;
}

}  // namespace

Image DrawScene(const std::vector<Placement>& parts, int size, std::chrono::steady_clock::time_point deadline) {
  // The fit: each part's box, placed. A part's box is found once.
  std::unordered_map<const Mesh*, std::pair<Vec3, Vec3>> boxes;
  Fit::Bounds bounds;
  for (const Placement& part : parts) {
    auto [it, added] = boxes.try_emplace(part.mesh);
    if (added) {
      const float inf = std::numeric_limits<float>::infinity();
      Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
      const auto extend = [&](const Vec3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      };
      for (const auto& t : part.mesh->triangles)
        for (const Vec3& p : t.p) extend(p);
      for (const auto& l : part.mesh->lines)
        for (const Vec3& p : l.p) extend(p);
      it->second = {lo, hi};
    }
    const auto& [lo, hi] = it->second;
    if (!(lo.x <= hi.x)) continue;  // draws nothing
    for (int corner = 0; corner < 8; ++corner)
      bounds.Extend(Placed(part.m, {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
  }
  // Only as many rows as the model takes, and its margin.
  Fit fit(bounds, size);
  int rows = size;
  if (!fit.empty) {
    const double tall = (bounds.bottom - bounds.top) * fit.scale + 2 * kMargin * size;
    rows = std::clamp(static_cast<int>(std::ceil(tall)) + 2, 1, size);
    fit.centre_y = rows / 2.0;
  }
  Canvas canvas(size, 1, rows);
  bool complete = true;
  if (!fit.empty) {
    const auto place = [&](const Vec3& p) { return fit.Place(p); };
    const double half_width = kEdgeWidth / 2;
    const double bias = 1.5 * half_width + 0.5 * fit.scale;
    struct Behind {  // a translucent face, drawn once the opaque ones are
      double depth;
      std::uint32_t part, triangle;
    };
    std::vector<Behind> translucent;
    for (std::uint32_t k = 0; k < parts.size() && complete; ++k) {
      if ((k & 63) == 0 && std::chrono::steady_clock::now() >= deadline) {
        complete = false;
        break;
      }
      const Placement& part = parts[k];
      const Mesh& mesh = *part.mesh;
      const float winding = Winding(part.m);
      const auto colour = [&](std::uint32_t c) { return c < part.paint->size() ? (*part.paint)[c] : kNoPaint; };
      for (std::uint32_t f = 0; f < mesh.triangles.size(); ++f) {
        const Mesh::Triangle& local = mesh.triangles[f];
        const Rgba paint = colour(local.colour);
        Mesh::Triangle t = local;
        for (int c = 0; c < 3; ++c) t.p[c] = Placed(part.m, local.p[c]);
        const Point p[3] = {place(t.p[0]), place(t.p[1]), place(t.p[2])};
        // Far from the camera a face is often smaller than a pixel, between
        // the samples: nothing to light.
        const auto between = [](double a, double b, double c) {
          return std::ceil(std::min({a, b, c}) - 0.5) > std::floor(std::max({a, b, c}) - 0.5);
        };
        if (between(p[0].x, p[1].x, p[2].x) || between(p[0].y, p[1].y, p[2].y)) continue;
        if (paint.a < 255) {
          translucent.push_back({p[0].z + p[1].z + p[2].z, k, f});
          continue;
        }
        for (int c = 0; c < 3; ++c) t.normal[c] = Turned(part.m, local.normal[c], winding);
        double light[3];
        CornerLights(t, light);
        const Colour corners[3] = {Premultiplied(paint, light[0]), Premultiplied(paint, light[1]),
                                   Premultiplied(paint, light[2])};
        canvas.Fill(p, corners, Canvas::Mode::kOpaque);
      }
      for (const auto& l : mesh.lines)
        canvas.Line(place(Placed(part.m, l.p[0])), place(Placed(part.m, l.p[1])), Premultiplied(colour(l.colour), 1),
                    half_width, bias);
      for (const auto& l : mesh.optional_lines) {
        const Point a = place(Placed(part.m, l.p[0])), b = place(Placed(part.m, l.p[1]));
        const Point c0 = place(Placed(part.m, l.control[0])), c1 = place(Placed(part.m, l.control[1]));
        const auto side_of = [&](const Point& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
        if (side_of(c0) * side_of(c1) > 0) canvas.Line(a, b, Premultiplied(colour(l.colour), 1), half_width, bias);
      }
    }
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Behind& a, const Behind& b) { return a.depth < b.depth; });
    for (std::size_t k = 0; k < translucent.size() && complete; ++k) {
      if ((k & 1023) == 0 && std::chrono::steady_clock::now() >= deadline) complete = false;
      const Placement& part = parts[translucent[k].part];
      Mesh::Triangle t = part.mesh->triangles[translucent[k].triangle];
      const float winding = Winding(part.m);
      for (int c = 0; c < 3; ++c) t.p[c] = Placed(part.m, t.p[c]), t.normal[c] = Turned(part.m, t.normal[c], winding);
      const Point p[3] = {place(t.p[0]), place(t.p[1]), place(t.p[2])};
      const Rgba paint = t.colour < part.paint->size() ? (*part.paint)[t.colour] : kNoPaint;
      double light[3];
      CornerLights(t, light);
      const Colour corners[3] = {Premultiplied(paint, light[0]), Premultiplied(paint, light[1]),
                                 Premultiplied(paint, light[2])};
      canvas.Fill(p, corners, Canvas::Mode::kBlend);
    }
  }
  Image image = canvas.Shrink(size);
  image.complete = image.complete && complete;
  Canvas::Release();  // a model's canvas is large: not kept for the next picture
  // Rows that hold nothing, above and below, are left out.
  const auto row_empty = [&](int y) {
    for (int x = 0; x < size; ++x)
      if (image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] != 0) return false;
    return true;
  };
  int first = 0, last = image.height - 1;
  while (first <= last && row_empty(first)) ++first;
  while (last >= first && row_empty(last)) --last;
  if (first > last) first = last = 0;  // nothing: one clear row
  image.rgba.erase(image.rgba.begin() + static_cast<std::ptrdiff_t>(last + 1) * size * 4, image.rgba.end());
  image.rgba.erase(image.rgba.begin(), image.rgba.begin() + static_cast<std::ptrdiff_t>(first) * size * 4);
  image.height = last - first + 1;
  return image;
}

}  // namespace kelvanor::render
