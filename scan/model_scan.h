#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library_resolver.h"
#include "model_file.h"
#include "part_header.h"
#include "part_table.h"
#include "scan_observer.h"

namespace kelvanor {

/// The scan of one model: reads the main model and every sub-model it
/// references, breadth first and once per reference, and counts the parts
/// that it finds in the library.
///
/// A reference names, in this order of precedence: an embedded file of a
/// multi-part file read so far; a file under the library's models/ folder
/// (a sub-model); under parts/, parts/s/, p/ or p/48/ (a part); or a file
/// beside the main model (a sub-model). A reference back to a model on the
/// chain of models that led to it is skipped, so every scan ends.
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
  /// The models read, in order: a file's path, followed by " > " and the
  /// embedded file's name for a model inside a multi-part file.
  std::vector<std::string> ModelsRead() const;

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  /// A model: a section of a file on disk (section 0 stands for the whole file).
  struct Model {
    std::uint32_t file;
    std::uint32_t section;
    bool operator==(const Model&) const = default;
  };
  struct Queued {
    Model model;
    std::uint32_t parent;  ///< the queue entry whose reference queued it
  };
  /// A name used in a model, and how often.
  struct Use {
    std::uint32_t token;
    std::int64_t count;
  };
  struct DiskFile {
    std::string path;
    bool read = false;
    ModelFile content;
    std::vector<std::vector<Use>> uses;  ///< by section: each token once, in order of first use
  };
  /// What a reference token leads to, worked out once.
  struct Target {
    enum class Kind { kUnknown, kNowhere, kSubModelFile, kPart } kind = Kind::kUnknown;
    const PartHeader* header = nullptr;                  ///< the part file's header
    std::uint32_t file = kNone;                          ///< the sub-model file
    std::uint32_t part = kNone;                          ///< the part's table entry, once it has one
    std::uint64_t embedded_checked = ~std::uint64_t{0};  ///< embedded-table version last looked at
    std::optional<Model> embedded;
  };

  bool ReadModel(std::uint32_t entry);
  /// What token leads to, as the model at queue entry meets it.
  Target& TargetOf(std::uint32_t token);
  /// The sub-model a target leads to, if any.
  static std::optional<Model> SubModelOf(const Target& target);
  void CountUses(DiskFile& file);
  void AddSubModel(std::uint32_t entry, Model model);
  void AddPart(Target& target, std::string_view name, std::int64_t count);
  std::uint32_t FileFor(const std::string& path);
  void JoinEmbeddedFiles(std::uint32_t file);

  ScanObserver& observer_;
  StringTable tokens_;
  LibraryResolver resolver_;                 // after tokens_: its threads read their texts, and end first
  std::vector<std::uint32_t> use_of_token_;  ///< scratch for CountUses: 1 + a token's place in the uses
  std::vector<Target> targets_;              ///< by token
  std::deque<DiskFile> files_;               ///< stable while sections are being read
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> file_ids_;  ///< by device and inode
  std::unordered_map<std::string, Model> embedded_;                            ///< by lower-cased name with "/" for "\"
  std::uint64_t embedded_version_ = 0;
  std::vector<Queued> queue_;
  PartTable table_;
  std::int64_t total_parts_ = 0;
};

}  // namespace kelvanor
