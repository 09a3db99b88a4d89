#include "model_pictures.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "geometry.h"
#include "line_reader.h"
#include "mesh.h"
#include "parts_list_job.h"
#include "picture.h"
#include "text.h"

namespace kelvanor {
namespace {

using Clock = std::chrono::steady_clock;

std::string Key(std::string_view name) {
  std::string key = text::ToLower(text::DecodeFileText(name));
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// this after inner: a reference's numbers placed by those of what holds it.
void Compose(const float (&outer)[12], const float (&inner)[12], float (&out)[12]) {
  for (int r = 0; r < 3; ++r) {
    out[r] = outer[r] + outer[3 + 3 * r] * inner[0] + outer[4 + 3 * r] * inner[1] + outer[5 + 3 * r] * inner[2];
    for (int c = 0; c < 3; ++c)
      out[3 + 3 * r + c] = outer[3 + 3 * r] * inner[3 + c] + outer[4 + 3 * r] * inner[6 + c] +
                           outer[5 + 3 * r] * inner[9 + c];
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
 public:
  // The model's parts are put in place in the first 40 % of the budget and
  // drawn by 70 %; the sub-models are found by 85 % and drawn in the rest.
  ModelDrawer(const Library& library, const BuyingListData& data, Clock::time_point start, Clock::duration budget)
      : library_(library),
        data_(data),
        place_by_(start + budget * 2 / 5),
        draw_by_(start + budget * 7 / 10),
        list_by_(start + budget * 17 / 20),
        deadline_(start + budget),
        files_(library.PartFolders()) {}

  // Reads the main model; its index, or nothing when it cannot be read.
  std::optional<std::size_t> ReadMain(const std::string& path) {
    LineReader reader(path);
    if (!reader.IsOpen()) return std::nullopt;
    return ReadFile(reader, path, true);
  }

  ModelPictures Draw(std::size_t main, std::vector<std::string>& warnings) {
    ModelPictures out;
    const render::PartColour top{RgbaOf(kInheritedColour, false, data_), RgbaOf(kInheritedColour, true, data_)};
    {
      std::vector<render::Placement> placed;
      bool complete = Place(main, kIdentity, top, placed, place_by_);
      const render::Image image = render::DrawScene(placed, kModelPictureSize, draw_by_);
      complete = complete && image.complete;
      out.model_png = render::EncodePng(image);
      out.model_complete = complete;
      if (!complete)
        warnings.push_back("the picture of the model is drawn in part: drawing it all would take too long");
    }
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
      std::vector<render::Placement> alone;
      const render::PartColour in{RgbaOf(colour, false, data_), RgbaOf(colour, true, data_)};
      const bool whole = Place(m, kIdentity, colour == kInheritedColour ? top : in, alone, deadline_);
      const render::Image picture = render::DrawScene(alone, kSubModelPictureSize, deadline_);
      if (!whole || !picture.complete)
        warnings.push_back("the picture of sub-model " + entry.name +
                           " is drawn in part: drawing it all would take too long");
      entry.png = render::EncodePng(picture);
      out.sub_models.push_back(std::move(entry));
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
    std::size_t current = first;
    bool in_section = true, described = false;
    std::string_view line;
    while (reader.ReadLine(line)) {
      const std::string_view text = Trimmed(line);
      const bool meta = text.size() >= 7 && text[0] == '0' && (text[2] == 'F' || text[2] == 'f' || text[2] == 'N' ||
                                                               text[2] == 'n');
      if (meta && text.substr(0, 2) == "0 " && Key(text.substr(2, 5)) == "file ") {
        const std::string file(Trimmed(text.substr(7)));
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
        model.description = std::string(Trimmed(text.substr(2)));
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

  // Puts the parts of model m in place; false when some are left out.
  bool Place(std::size_t m, const float (&where)[12], const render::PartColour& colour,
             std::vector<render::Placement>& placed, Clock::time_point until) {
    std::vector<bool> on_chain(models_.size());
    placing_until_ = until;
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
      const render::PartColour own = reference.colour == kInheritedColour ? colour
                                     : reference.colour == render::kEdgeColour
                                         ? render::PartColour{colour.edge, colour.edge}
                                         : render::PartColour{RgbaOf(reference.colour, false, data_),
                                                              RgbaOf(reference.colour, true, data_)};
      float m2[12];
      Compose(where, reference.m, m2);
      if (target.kind == Target::kModel) {
        if (on_chain.size() < models_.size()) on_chain.resize(models_.size());
        if (on_chain[target.index]) continue;
        whole = PlaceIn(target.index, m2, own, placed, on_chain, depth + 1) && whole;
        continue;
      }
      Part& part = *parts_[target.index];
      if (!part.built) {
        part.built = true;
        if (const auto geometry = files_.Find(part.name)) part.mesh = render::BuildMesh(*geometry, files_);
        part.paint = Paint(part.mesh, data_);
      }
      render::Placement p{&part.mesh, &PaintFor(part, own), {}};
      std::copy(m2, m2 + 12, p.m);
      placed.push_back(p);
    }
    on_chain[m] = false;
    return whole;
  }

  struct Part {
    std::string name;
    bool built = false;
    render::Mesh mesh;
    std::vector<render::Rgba> paint;  // but for its own colour
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<render::Rgba>> in_colour;
  };
  static std::uint32_t Packed(render::Rgba c) {
    return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a;
  }
  const std::vector<render::Rgba>& PaintFor(Part& part, const render::PartColour& colour) {
    auto [it, added] = part.in_colour.try_emplace({Packed(colour.main), Packed(colour.edge)});
    if (added) it->second = render::PaintIn(part.mesh, part.paint, colour);
    return it->second;
  }

  const Library& library_;
  const BuyingListData& data_;
  const Clock::time_point place_by_, draw_by_, list_by_, deadline_;
  Clock::time_point placing_until_;
  render::GeometryLibrary files_;
  std::deque<Model> models_;
  std::unordered_map<std::string, std::size_t> embedded_;     // by key: into models_
  std::unordered_map<std::string, std::size_t> model_files_;  // by path: into models_
  std::unordered_map<std::string, Target> targets_;           // by key
  std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace

ModelPictures DrawModelPictures(const std::string& model_path, const Library& library, const BuyingListData& data,
                                std::chrono::steady_clock::duration budget, std::vector<std::string>& warnings) {
  ModelDrawer drawer(library, data, Clock::now(), budget);
  const auto main = drawer.ReadMain(model_path);
  if (!main) return {};
  return drawer.Draw(*main, warnings);
}

}  // namespace kelvanor
