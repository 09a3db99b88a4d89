#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export_formats.h"
#include "model_scan.h"
#include "parts_list_html.h"
#include "scan_observer.h"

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

/// A picture of each row's part in the row's colour, as PNG, drawn from the
/// library's geometry on every core. A part whose files are too large to
/// draw whole is drawn in part, and named in warnings.
std::vector<std::string> DrawRowPictures(const BuyingListRows& rows, const BuyingListData& data,
                                         const std::string& library_root, std::vector<std::string>& warnings);

/// The buying list of a finished scan (by colour) of model_path: moved
/// parts followed, colours from colours.
BuyingListData MakeBuyingList(const std::string& model_path, const ModelScan& scan, const std::string& library_root,
                              const ColourTable& colours, std::vector<ModelScan::NotFound> not_found);

/// The parts list with pictures of a buying list, to sink.
void WritePartsList(const PartsListPage& page, const BuyingListData& data, const std::string& library_root,
                    std::vector<std::string>& warnings, const TextSink& sink);

/// Writes the parts list with pictures of a finished scan (by colour) to
/// report_path, whole or not at all (see FileWriter): nothing, or "path:
/// reason". model_name is the model's first line, or empty.
std::optional<std::string> WritePartsListFile(const std::string& report_path, const std::string& model_path,
                                              const std::string& model_name, const ModelScan& scan,
                                              const std::string& library_root);

/// Writes the BrickLink wanted list of a finished scan (by colour, with
/// BrickLink keywords) to report_path, whole or not at all: nothing, or
/// "path: reason".
std::optional<std::string> WriteWantedListFile(const std::string& report_path, const std::string& model_path,
                                               const ModelScan& scan, const std::string& library_root);

}  // namespace kelvanor
