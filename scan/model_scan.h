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
  /// A name used in a model, and how often (a name used more often than
  /// a count holds has more than one use).
  struct Use {
    std::uint32_t token;
    std::uint32_t count;
  };
  struct DiskFile {
    std::string path;
    bool read = false;
    ModelFile content;
    std::vector<std::vector<Use>> uses;  ///< by section: each token once, in order of first use
  };
  /// What a reference token leads to, as far as worked out, in 8 bytes for
  /// models of millions of distinct names. What the library holds for a
  /// part comes from the resolver.
  struct Target {
    enum Kind : std::uint32_t {
      kUnasked,       ///< the resolver was not asked yet
      kAsked,         ///< not a sub-model: index is the part's table entry, if it has one
      kSubModelFile,  ///< index is the sub-model in sub_models_
      kEmbedded,      ///< the same, for an embedded file
    };
    static constexpr std::uint32_t kNoIndex = (1u << 30) - 1;
    std::uint32_t index : 30 = kNoIndex;
    std::uint32_t kind : 2 = kUnasked;
    std::uint32_t embedded_checked = kNone;  ///< embedded-table version last looked at
    bool IsSubModel() const { return kind >= kSubModelFile; }
    /// Far more parts and sub-models than any library holds fit.
    void SetIndex(std::size_t i) { index = static_cast<std::uint32_t>(i) & kNoIndex; }
  };

  bool ReadModel(std::uint32_t entry);
  /// What token leads to, as the model at queue entry meets it.
  Target& TargetOf(std::uint32_t token);
  std::uint32_t NewSubModel(Model model);
  void CountUses(DiskFile& file);
  void AddSubModel(std::uint32_t entry, Model model);
  /// Counts count references to the part token leads to, if it is one.
  void CountPart(Target& target, std::uint32_t token, std::int64_t count);
  std::uint32_t FileFor(const std::string& path);
  void JoinEmbeddedFiles(std::uint32_t file);

  ScanObserver& observer_;
  StringTable tokens_;
  LibraryResolver resolver_;                 // after tokens_: its threads read their texts, and end first
  std::vector<std::uint32_t> use_of_token_;  ///< scratch for CountUses: 1 + a token's place in the uses
  std::vector<Target> targets_;              ///< by token
  std::vector<Model> sub_models_;            ///< those that tokens lead to
  std::deque<DiskFile> files_;               ///< stable while sections are being read
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> file_ids_;  ///< by device and inode
  std::unordered_map<std::string, Model> embedded_;                            ///< by lower-cased name with "/" for "\"
  std::uint32_t embedded_version_ = 0;
  std::vector<Queued> queue_;
  PartTable table_;
  std::int64_t total_parts_ = 0;
};

}  // namespace kelvanor
