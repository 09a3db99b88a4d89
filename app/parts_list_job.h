#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export_formats.h"
#include "model_scan.h"
#include "parts_list_html.h"
#include "picture.h"
#include "scan_observer.h"
#include "scratch_file.h"

namespace kelvanor {

/// Passes everything on to another observer, and keeps the model's name.
class ModelNameKeeper : public ScanObserver {
 public:
  explicit ModelNameKeeper(ScanObserver& next) : next_(next) {}
  void ShowModelName(std::string_view name) override {
    name_ = name;
    next_.ShowModelName(name);
  }
  void ShowPartCount(std::int64_t total) override { next_.ShowPartCount(total); }
  bool KeepGoing() override { return next_.KeepGoing(); }
  const std::string& name() const { return name_; }

 private:
  ScanObserver& next_;
  std::string name_;
};

/// The side of a part's picture in pixels: 96 CSS pixels shown, at twice
/// that for sharp screens.
inline constexpr int kPictureSize = 192;

/// Told how the drawing of the pictures goes, from the thread that writes
/// the page; it may stop it.
class DrawObserver {
 public:
  virtual ~DrawObserver() = default;
  virtual void ShowPictureCount(std::size_t drawn, std::size_t total) = 0;
  virtual bool KeepGoing() = 0;
};

/// Parts' meshes put together already, by MeshKey of their file's name.
using MeshShelf = std::unordered_map<std::string, std::shared_ptr<const render::Mesh>>;
/// A part file's name as meshes are kept by: lower-cased, "\\" as "/".
std::string MeshKey(std::string_view name);

/// How long a page's pictures may take in all: past it, those not drawn yet
/// are left out. Real models take a small part of it.
inline constexpr std::chrono::seconds kPagePictureBudget{300};

/// The pictures of a buying list's rows, each row's part in the row's
/// colour, drawn from the library's geometry on every core, a part once for
/// all its colours. They are kept in a temporary file, not in memory, until
/// the page takes them.
class RowPictures {
 public:
  /// Draws them all, telling observer (if any); false when it said stop.
  /// A part whose files are too large to draw whole is drawn in part, and
  /// named in warnings; pictures past budget are left out.
  bool Draw(const BuyingListRows& rows, const BuyingListData& data, const Library& library, DrawObserver* observer,
            std::chrono::steady_clock::duration budget, std::vector<std::string>& warnings);
  /// Appends row's picture, a PNG in base64, to out (an empty picture for
  /// one left out).
  void Append(std::size_t row, std::string& out);
  std::size_t left_out() const { return left_out_; }
  /// The parts' meshes, by MeshKey of their file's name: those that fit in
  /// kMostKeptMeshBytes, for the model's picture.
  const MeshShelf& meshes() const { return kept_; }
  static constexpr std::size_t kMostKeptMeshBytes = std::size_t{48} << 20;

 private:
  void Keep(const std::string& file_name, std::shared_ptr<const render::Mesh> mesh);
  MeshShelf kept_;
  std::size_t kept_bytes_ = 0;
  ScratchFile scratch_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> where_;  ///< by row: offset and size in scratch_
  std::string empty_;
  std::size_t left_out_ = 0;
};

/// The buying list of a finished scan (by colour) of model_path: moved
/// parts followed, colours from colours.
/// What a colour is drawn in, or its edge: as LDConfig.ldr gives it, else grey.
render::Rgba RgbaOf(ColourId code, bool edge, const BuyingListData& data);
/// What each of a mesh's colours is drawn in, but for the part's own.
std::vector<render::Rgba> Paint(const render::Mesh& mesh, const BuyingListData& data);

BuyingListData MakeBuyingList(const std::string& model_path, const ModelScan& scan, const Library& library,
                              const ColourTable& colours, std::vector<ModelScan::NotFound> not_found);

/// The parts list with pictures of a buying list, to sink; false when the
/// observer said stop.
bool WritePartsList(PartsListPage page, const BuyingListData& data, const Library& library,
                    std::vector<std::string>& warnings, const TextSink& sink, DrawObserver* observer = nullptr,
                    std::chrono::steady_clock::duration budget = kPagePictureBudget);

/// Writes the parts list with pictures of a finished scan (by colour) to
/// report_path, whole or not at all (see FileWriter): nothing, or "path:
/// reason"; stopped when the observer said stop, the old file kept.
/// model_name is the model's first line, or empty.
struct PartsListFileResult {
  std::optional<std::string> error;
  bool stopped = false;
};
PartsListFileResult WritePartsListFile(const std::string& report_path, const std::string& model_path,
                                       const std::string& model_name, const ModelScan& scan, const Library& library,
                                       DrawObserver* observer = nullptr);

/// Writes the BrickLink wanted list of a finished scan (by colour, with
/// BrickLink keywords) to report_path, whole or not at all: nothing, or
/// "path: reason".
std::optional<std::string> WriteWantedListFile(const std::string& report_path, const std::string& model_path,
                                               const ModelScan& scan, const Library& library);

}  // namespace kelvanor
