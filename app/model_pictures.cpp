#include "model_pictures.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "geometry.h"
#include "line_reader.h"
#include "mesh.h"
#include "parts_list_job.h"
#include "picture.h"
#include "text.h"

namespace kelvanor {
namespace {

using Clock = std::chrono::steady_clock;

std::string Key(std::string_view name) { return MeshKey(name); }

// this after inner: a reference's numbers placed by those of what holds it.
void Compose(const float (&outer)[12], const float (&inner)[12], float (&out)[12]) {
  for (int r = 0; r < 3; ++r) {
    out[r] = outer[r] + outer[3 + 3 * r] * inner[0] + outer[4 + 3 * r] * inner[1] + outer[5 + 3 * r] * inner[2];
    for (int c = 0; c < 3; ++c)
      out[3 + 3 * r + c] =
          outer[3 + 3 * r] * inner[3 + c] + outer[4 + 3 * r] * inner[6 + c] + outer[5 + 3 * r] * inner[9 + c];
  }
}
constexpr float kIdentity[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// A model: a file, or a file embedded in a multi-part file.
struct Model {
  std::string name;
  std::string description;
  render::FileGeometry geometry;
};

// Where a reference leads.
struct Target {
  enum Kind { kNothing, kModel, kPart } kind = kNothing;
  std::size_t index = 0;  // into models_ or parts_
};

class ModelDrawer {
  // A part placed in the model: put together when first needed.
  struct Painted {
    std::vector<render::Rgba> paint;
    bool opaque = true;
  };
  struct Part {
    std::string name;
    bool built = false;
    std::shared_ptr<const render::Mesh> mesh;
    std::vector<render::Rgba> paint;  // but for its own colour
    std::map<std::pair<std::uint32_t, std::uint32_t>, Painted> in_colour;
  };

 public:
  // The sub-models are found in the first 25 % of the budget, their parts
  // put together by 45 % and the model's put in place by 50 %; it is drawn
  // by 75 %, and the sub-models in the rest.
  ModelDrawer(const Library& library, const BuyingListData& data, Clock::time_point start, Clock::duration budget,
              const MeshShelf* ready)
      : library_(library),
        data_(data),
        ready_(ready),
        list_by_(start + budget / 4),
        build_by_(start + budget * 9 / 20),
        place_by_(start + budget / 2),
        draw_by_(start + budget * 3 / 4),
        deadline_(start + budget),
        files_(library.PartFolders(), std::size_t{32} << 20) {}

  // Reads the main model; its index, or nothing when it cannot be read.
  std::optional<std::size_t> ReadMain(const std::string& path) {
    LineReader reader(path);
    if (!reader.IsOpen()) return std::nullopt;
    return ReadFile(reader, path, true);
  }

  ModelPictures Draw(std::size_t main, std::vector<std::string>& warnings) {
    ModelPictures out;
    const render::PartColour top{RgbaOf(kInheritedColour, false, data_), RgbaOf(kInheritedColour, true, data_)};
    // The sub-models, in the order first used, with the colour of that use.
    std::vector<std::size_t> order;
    std::vector<std::size_t> place_of(models_.size(), SIZE_MAX);
    std::vector<ColourId> first_colour(models_.size(), kInheritedColour);
    std::vector<std::map<std::size_t, std::int64_t>> children(models_.size());
    std::vector<std::size_t> finished;  // in the order their visit ends
    std::vector<bool> on_chain(models_.size()), seen(models_.size());
    // Files read on the way add models.
    const auto grow = [&] {
      const std::size_t n = models_.size();
      place_of.resize(n, SIZE_MAX), first_colour.resize(n, kInheritedColour), children.resize(n);
      on_chain.resize(n), seen.resize(n);
    };
    bool listed = true;  // every sub-model found in time
    std::size_t looked = 0;
    const auto visit = [&](auto&& self, std::size_t m, ColourId colour) -> void {
      seen[m] = on_chain[m] = true;
      for (const auto& reference : models_[m].geometry.references) {
        if (++looked % 256 == 0 && Clock::now() >= list_by_) listed = false;
        if (!listed) break;
        const Target target = TargetOf(reference.name);
        grow();
        if (target.kind != Target::kModel || on_chain[target.index]) continue;  // a loop is left out
        ++children[m][target.index];
        if (seen[target.index]) continue;
        place_of[target.index] = order.size();
        order.push_back(target.index);
        first_colour[target.index] = reference.colour == kInheritedColour ? colour : reference.colour;
        self(self, target.index, first_colour[target.index]);
      }
      on_chain[m] = false;
      finished.push_back(m);
    };
    visit(visit, main, kInheritedColour);
    out.sub_models_complete = listed;
    if (!listed) warnings.push_back("the sub-models are listed in part: finding them all would take too long");

    // How many times the whole model uses each: through every model above it.
    std::vector<std::int64_t> uses(models_.size());
    uses[main] = 1;
    for (auto it = finished.rbegin(); it != finished.rend(); ++it)
      for (const auto& [child, count] : children[*it]) uses[child] += uses[*it] * count;

    BuildParts();
    // Every picture's parts put in place, then all drawn at once, on every
    // core: the model's first.
    struct Picture {
      std::vector<render::Placement> placed;
      int size;
      Clock::time_point until;
      bool whole;
      std::string png;
    };
    std::vector<Picture> pictures;
    pictures.push_back({{}, kModelPictureSize, draw_by_, true, {}});
    pictures.back().whole = Place(main, kIdentity, top, pictures.back().placed, place_by_);
    for (const std::size_t m : order) {
      ModelPictures::SubModel entry;
      entry.name = models_[m].name;
      entry.description = models_[m].description;
      entry.uses = uses[m];
      const ColourId colour = first_colour[m];
      for (const auto& [child, count] : children[m]) entry.sub_models.emplace_back(place_of[child], count);
      std::sort(entry.sub_models.begin(), entry.sub_models.end());
      std::map<std::pair<std::string, ColourId>, std::size_t> part_at;
      for (const auto& reference : models_[m].geometry.references) {
        if (TargetOf(reference.name).kind != Target::kPart) continue;
        const ColourId c = reference.colour == kInheritedColour ? colour : reference.colour;
        const auto [it, added] = part_at.try_emplace({Key(reference.name), c}, entry.parts.size());
        if (added) entry.parts.push_back({reference.name, c, 0});
        ++entry.parts[it->second].count;
      }
      const render::PartColour in{RgbaOf(colour, false, data_), RgbaOf(colour, true, data_)};
      pictures.push_back({{}, kSubModelPictureSize, deadline_, true, {}});
      pictures.back().whole =
          Place(m, kIdentity, colour == kInheritedColour ? top : in, pictures.back().placed, deadline_);
      out.sub_models.push_back(std::move(entry));
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t k; (k = next++) < pictures.size();) {
        Picture& picture = pictures[k];
        const render::Image image = render::DrawScene(picture.placed, picture.size, picture.until);
        picture.whole = picture.whole && image.complete;
        picture.png = render::EncodePng(image);
        std::vector<render::Placement>().swap(picture.placed);
      }
    };
    {
      const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
      std::vector<std::jthread> threads;
      for (unsigned t = 1; t < std::min<std::size_t>(cores, pictures.size()); ++t) threads.emplace_back(work);
      work();
    }
    out.model_png = std::move(pictures[0].png);
    out.model_complete = pictures[0].whole;
    if (!out.model_complete)
      warnings.push_back("the picture of the model is drawn in part: drawing it all would take too long");
    for (std::size_t k = 0; k < out.sub_models.size(); ++k) {
      out.sub_models[k].png = std::move(pictures[k + 1].png);
      if (!pictures[k + 1].whole)
        warnings.push_back("the picture of sub-model " + out.sub_models[k].name +
                           " is drawn in part: drawing it all would take too long");
    }
    return out;
  }

 private:
  // main: the file is the main model, whose name is its first embedded
  // file's when it has them; another keeps the name that led to it.
  std::size_t ReadFile(LineReader& reader, const std::string& name, bool main) {
    // A multi-part file's first embedded file is its main model, unless
    // something comes before it.
    const std::size_t first = models_.size();
    models_.push_back({name, {}, {}});
    // A large file's references at once, rather than copied as they grow:
    // about a reference per 50 bytes, up to what is kept of a file.
    if (const auto size = reader.FileSize(); size && *size > (1u << 20))
      models_[first].geometry.references.reserve(
          static_cast<std::size_t>(std::min<std::uint64_t>(*size / 50, render::kMostPrimitives)));
    std::size_t current = first;
    bool in_section = true, described = false;
    std::string_view line;
    while (reader.ReadLine(line)) {
      const std::string_view text = text::TrimBlanks(line);
      const bool meta =
          text.size() >= 7 && text[0] == '0' && (text[2] == 'F' || text[2] == 'f' || text[2] == 'N' || text[2] == 'n');
      if (meta && text.substr(0, 2) == "0 " && Key(text.substr(2, 5)) == "file ") {
        const std::string file(text::TrimBlanks(text.substr(7)));
        if (current == first && models_[first].geometry.size() == 0) {
          if (main) models_[first].name = file;  // nothing drawn before it: the file is this model
          models_[first].description.clear();
        } else {
          current = models_.size();
          models_.push_back({file, {}, {}});
        }
        embedded_.try_emplace(Key(file), current);
        in_section = true;
        described = false;
        continue;
      }
      if (meta && Key(text) == "0 nofile") {
        in_section = false;
        continue;
      }
      if (!in_section) continue;
      Model& model = models_[current];
      if (text.size() > 2 && text.substr(0, 2) == "0 " && !described) {
        model.description = std::string(text::TrimBlanks(text.substr(2)));
        described = true;
      } else if (text == "0") {
        described = true;
      }
      model.geometry.AddLine(text);
      if (model.geometry.truncated) break;  // the rest would not be drawn
    }
    return first;
  }

  // What a name leads to: an embedded file read so far, else the library's
  // places in order.
  Target TargetOf(const std::string& name) {
    const std::string key = Key(name);
    if (const auto it = embedded_.find(key); it != embedded_.end()) return {Target::kModel, it->second};
    if (const auto it = targets_.find(key); it != targets_.end()) return it->second;
    Target target;
    for (const Library::Place& place : library_.places()) {
      const auto file = place.where.tree->Find(place.where.folder, name);
      if (!file) continue;
      if (place.sub_model) {
        const std::string path = place.where.tree->Path(*file);
        auto [it, added] = model_files_.try_emplace(path, 0);
        if (added) {
          const auto reader = place.where.tree->Open(*file, 64 * 1024);
          it->second = ReadFile(*reader, name, false);
        }
        target = {Target::kModel, it->second};
      } else {
        // Put together when first placed: a model may hold more parts
        // than there is time to draw.
        parts_.push_back(std::make_unique<Part>());
        parts_.back()->name = name;
        target = {Target::kPart, parts_.size() - 1};
      }
      break;
    }
    targets_.emplace(key, target);
    return target;
  }

  // Puts the parts found so far together, on every core, until build_by_.
  void BuildParts() {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t k; (k = next++) < parts_.size() && Clock::now() < build_by_;)
        if (!Build(*parts_[k])) break;
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::jthread> threads;
    for (unsigned t = 1; t < std::min<std::size_t>(cores, parts_.size()); ++t) threads.emplace_back(work);
    work();
  }
  // False when the meshes put together so far leave no room for it.
  bool Build(Part& part) {
    if (part.built) return true;
    if (ready_ != nullptr)
      if (const auto it = ready_->find(Key(part.name)); it != ready_->end()) part.mesh = it->second;
    if (!part.mesh) {
      if (mesh_bytes_ >= kMostMeshBytes) return false;
      const auto geometry = files_.Find(part.name);
      auto mesh = std::make_shared<render::Mesh>(geometry ? render::BuildMesh(*geometry, files_) : render::Mesh{});
      mesh_bytes_ += mesh->triangles.capacity() * sizeof(render::Mesh::Triangle) +
                     mesh->lines.capacity() * sizeof(render::Mesh::Line) +
                     mesh->optional_lines.capacity() * sizeof(render::Mesh::OptionalLine);
      part.mesh = std::move(mesh);
    }
    part.paint = Paint(*part.mesh, data_);
    part.built = true;
    return true;
  }

  // Puts the parts of model m in place; false when some are left out.
  bool Place(std::size_t m, const float (&where)[12], const render::PartColour& colour,
             std::vector<render::Placement>& placed, Clock::time_point until) {
    std::vector<bool> on_chain(models_.size());
    placing_until_ = until;
    placed_once_.clear();
    return PlaceIn(m, where, colour, placed, on_chain, 0);
  }
  bool PlaceIn(std::size_t m, const float (&where)[12], const render::PartColour& colour,
               std::vector<render::Placement>& placed, std::vector<bool>& on_chain, int depth) {
    if (depth > 64) return false;
    if (on_chain.size() < models_.size()) on_chain.resize(models_.size());
    on_chain[m] = true;
    bool whole = !models_[m].geometry.truncated;
    for (const auto& reference : models_[m].geometry.references) {
      if (placed.size() >= kMostPlaced || (placed.size() % 64 == 0 && Clock::now() >= placing_until_)) {
        whole = false;
        break;
      }
      const Target target = TargetOf(reference.name);
      if (target.kind == Target::kNothing) continue;
      const render::PartColour own =
          reference.colour == kInheritedColour ? colour
          : reference.colour == render::kEdgeColour
              ? render::PartColour{colour.edge, colour.edge}
              : render::PartColour{RgbaOf(reference.colour, false, data_), RgbaOf(reference.colour, true, data_)};
      float m2[12];
      Compose(where, reference.m, m2);
      if (target.kind == Target::kModel) {
        if (on_chain.size() < models_.size()) on_chain.resize(models_.size());
        if (on_chain[target.index]) continue;
        whole = PlaceIn(target.index, m2, own, placed, on_chain, depth + 1) && whole;
        continue;
      }
      Part& part = *parts_[target.index];
      if (!Build(part)) {
        whole = false;
        continue;
      }
      const Painted& paint = PaintFor(part, own);
      render::Placement p{part.mesh.get(), &paint.paint, {}};
      std::copy(m2, m2 + 12, p.m);
      // The same opaque part in the same colour at the same place draws the
      // same pixels again: once is enough.
      if (paint.opaque && !placed_once_.insert(p).second) continue;
      placed.push_back(p);
    }
    on_chain[m] = false;
    return whole;
  }

  static std::uint32_t Packed(render::Rgba c) {
    return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a;
  }
  const Painted& PaintFor(Part& part, const render::PartColour& colour) {
    auto [it, added] = part.in_colour.try_emplace({Packed(colour.main), Packed(colour.edge)});
    if (added) {
      it->second.paint = render::PaintIn(*part.mesh, part.paint, colour);
      it->second.opaque = std::all_of(it->second.paint.begin(), it->second.paint.end(),
                                      [](const render::Rgba& c) { return c.a == 255; });
    }
    return it->second;
  }
  // Placements by their mesh, paint and numbers.
  struct SamePlace {
    std::size_t operator()(const render::Placement& p) const {
      std::size_t h = std::hash<const void*>()(p.mesh) ^ std::hash<const void*>()(p.paint) * 31;
      for (const float v : p.m) h = h * 1000003 ^ std::hash<float>()(v);
      return h;
    }
    bool operator()(const render::Placement& a, const render::Placement& b) const {
      return a.mesh == b.mesh && a.paint == b.paint && std::equal(a.m, a.m + 12, b.m);
    }
  };
  std::unordered_set<render::Placement, SamePlace, SamePlace> placed_once_;  // in the picture being placed

  const Library& library_;
  const BuyingListData& data_;
  const MeshShelf* ready_;
  const Clock::time_point list_by_, build_by_, place_by_, draw_by_, deadline_;
  Clock::time_point placing_until_;
  // What the parts' meshes take, at most: a model of many different parts
  // is drawn in part rather than hold them all.
  static constexpr std::size_t kMostMeshBytes = std::size_t{64} << 20;
  std::atomic<std::size_t> mesh_bytes_{0};
  render::GeometryLibrary files_;
  std::deque<Model> models_;
  std::unordered_map<std::string, std::size_t> embedded_;     // by key: into models_
  std::unordered_map<std::string, std::size_t> model_files_;  // by path: into models_
  std::unordered_map<std::string, Target> targets_;           // by key
  std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace

ModelPictures DrawModelPictures(const std::string& model_path, const Library& library, const BuyingListData& data,
                                std::chrono::steady_clock::duration budget, std::vector<std::string>& warnings,
                                const MeshShelf* ready) {
  ModelDrawer drawer(library, data, Clock::now(), budget, ready);
  const auto main = drawer.ReadMain(model_path);
  if (!main) return {};
  return drawer.Draw(*main, warnings);
}

}  // namespace kelvanor
