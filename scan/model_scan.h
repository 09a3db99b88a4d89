#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "part_table.h"
#include "path_lookup.h"
#include "scan_observer.h"

namespace kelvanor {

/// One model file to read: the main model, or a sub-model once per reference.
struct QueuedModel {
  std::string path;
  std::optional<std::size_t> parent;  ///< the entry whose reference queued it
  std::uint64_t device = 0;           ///< identity of the file on disk
  std::uint64_t inode = 0;
};

/// The scan of one model: reads the main model and every sub-model it
/// references, breadth first, and counts the parts found in the library.
class ModelScan {
 public:
  /// library_root and model_dir end in "/" (model_dir may be empty: the
  /// current folder). The observer must outlive the scan.
  ModelScan(std::string library_root, std::string model_dir, ScanObserver& observer);

  /// Reads main_model and everything it references. False when the observer
  /// stopped the scan.
  bool Run(const std::string& main_model);

  const std::vector<PartRecord>& parts() const { return table_.parts(); }
  /// Part references counted, sub-model references not included.
  std::int64_t total_parts() const { return total_parts_; }
  const std::vector<QueuedModel>& queue() const { return queue_; }

 private:
  struct Place {
    std::string folder;
    bool sub_model;
  };
  struct Resolution {
    std::string path;
    bool sub_model;
  };

  bool ReadModel(std::size_t entry);
  void HandleReference(std::size_t entry, std::string_view token);
  const std::optional<Resolution>& Resolve(std::string_view token);
  void AddSubModel(std::size_t entry, const std::string& path);
  void AddPart(std::string_view name, const std::string& path);

  std::vector<Place> places_;
  ScanObserver& observer_;
  PathLookup lookup_;
  std::unordered_map<std::string, std::optional<Resolution>> resolved_;  // by token as written
  PartTable table_;
  std::int64_t total_parts_ = 0;
  std::vector<QueuedModel> queue_;
  bool name_taken_ = false;
};

}  // namespace kelvanor
