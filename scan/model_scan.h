#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "colour_code.h"
#include "colour_uses.h"
#include "file_system.h"
#include "library.h"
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
/// (a sub-model); under parts/, parts/s/, p/ or p/48/ (a part); a file
/// beside the main model (a sub-model); or under Unofficial/parts/,
/// Unofficial/parts/s/, Unofficial/p/ or Unofficial/p/48/ (a part). Parts are
/// counted by colour: colour 16 takes the colour of the reference that
/// brought its model in. A reference back to a model on the
/// chain of models that led to it is skipped, so every scan ends.
class ModelScan {
 public:
  /// library_root and model_dir end in "/" (model_dir may be empty: the
  /// current folder). The observer must outlive the scan. Without
  /// by_colour every part is counted in colour 16 alone. keywords: what
  /// part headers are read for besides description and BFC.
  ModelScan(std::string library_root, std::string model_dir, ScanObserver& observer, bool by_colour = false,
            HeaderKeywords keywords = HeaderKeywords::kSkip);
  /// The same in a library opened before, which must outlive the scan.
  ModelScan(const Library& library, ScanObserver& observer, bool by_colour = false,
            HeaderKeywords keywords = HeaderKeywords::kSkip);

  /// Reads main_model and everything it references. False when the observer
  /// stopped the scan. Runs once.
  bool Run(const std::string& main_model);

  /// The parts counted, with their counts by colour.
  const std::vector<PartRecord>& parts() const { return table_.parts(); }
  /// Part references counted, sub-model references not included.
  std::int64_t total_parts() const { return total_parts_; }
  /// The colours the parts' counts are kept by.
  const ColourCodes& colours() const { return colours_; }

  /// A name that led to no file: the first spelling met, and how many
  /// references used it in any letter case.
  struct NotFound {
    std::string name;
    std::int64_t count;
  };
  /// The names that led to no file after a scan.
  struct NotFoundFiles {
    std::size_t files = 0;        ///< how many names, letter case ignored
    std::int64_t references = 0;  ///< how many references to them
    std::vector<NotFound> first;  ///< the first ones met, in that order
  };
  /// Those names, the first most of them listed.
  NotFoundFiles FilesNotFound(std::size_t most = SIZE_MAX) const;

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
    ColourId colour;       ///< what colour 16 stands for in it
  };
  using Use = NameUse;
  struct DiskFile {
    std::string path;
    FileTree* tree = nullptr;  ///< where a file the library found lies; else read by path
    FileTree::File in_tree;
    bool read = false;
    ModelFile content;                               ///< once read
    std::vector<std::vector<Use>> uses;              ///< by section: each name and colour once, in order of first use
    std::vector<std::vector<ColourId>> use_colours;  ///< by section and use, when counted by colour
  };
  /// What a reference token leads to, as far as worked out, in 8 bytes for
  /// models of millions of distinct names. What the library holds for a
  /// part comes from the resolver.
  struct Target {
    enum Kind : std::uint32_t {
      kUnasked,       ///< the resolver was not asked yet
      kPart,          ///< index is the part's table entry, once it has one
      kNowhere,       ///< index counts its references (to kNoIndex, then not_found_elsewhere_)
      kSubModelFile,  ///< index is the sub-model in sub_models_
      kEmbedded,      ///< the same, for an embedded file
    };
    static constexpr std::uint32_t kNoIndex = (1u << 29) - 1;
    std::uint32_t index : 29 = kNoIndex;
    std::uint32_t kind : 3 = kUnasked;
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
  void CountUsesByName(const ModelSection& section, std::vector<Use>& uses);
  void AddSubModel(std::uint32_t entry, Model model, ColourId colour);
  /// Counts a use in colour (as written) in the model at queue entry, when
  /// its target is a part or nothing.
  void Count(std::uint32_t entry, Target& target, const Use& use, ColourId colour);
  /// A part's table entry for the name, made when it is its first.
  void MakeEntry(Target& target, std::uint32_t token);
  /// Every name's target and every part's entry, in the order of the names'
  /// numbers; false when the observer said stop.
  bool MakeEntries();
  /// The colour a name's reference is written in, in the model at queue entry.
  ColourId ColourIn(std::uint32_t entry, std::uint32_t token, ColourId colour);
  std::uint32_t FileFor(const std::string& path, const LibraryResolver::SubModelFile* found = nullptr);
  void JoinEmbeddedFiles(std::uint32_t file);
  /// What only the scan itself needs, given back once it is done.
  void Release();

  /// In library, or else in owned.
  ModelScan(std::unique_ptr<Library> owned, const Library* library, ScanObserver& observer, bool by_colour,
            HeaderKeywords keywords);
  std::unique_ptr<Library> owned_library_;  // when made from a folder's path
  ScanObserver& observer_;
  const bool by_colour_;
  StringTable tokens_;
  ColourCodes colours_;
  LibraryResolver resolver_;                 // after tokens_: its threads read their texts, and end first
  std::vector<std::uint32_t> use_of_token_;  ///< scratch for CountUses
  std::vector<Target> targets_;              ///< by token
  std::vector<Model> sub_models_;            ///< those that tokens lead to
  /// References that led nowhere but are not in their target's count: those
  /// past its room, and those met before the name found an embedded file.
  std::unordered_map<std::uint32_t, std::int64_t> not_found_elsewhere_;
  /// The names that led nowhere, in the order their first reference was
  /// counted (a name may have been read earlier in a line that is not
  /// scanned): while that is the order of their numbers, as it nearly always
  /// is, only the last one; kept whole from the first name out of order.
  bool not_found_in_order_ = true;
  std::uint32_t last_not_found_ = kNone;
  std::vector<std::uint32_t> not_found_order_;
  /// Notes a name's first reference that led nowhere.
  void NoteNotFound(std::uint32_t token);
  /// The names with references that led nowhere, by number.
  std::vector<std::uint32_t> NotFoundByNumber() const;
  std::int64_t NotFoundCount(std::uint32_t token) const;
  std::deque<DiskFile> files_;                       ///< stable while sections are being read
  std::map<fs::Identity, std::uint32_t> file_ids_;   ///< by the file's identity
  std::unordered_map<std::string, Model> embedded_;  ///< by lower-cased name with "/" for "\"
  std::uint32_t embedded_version_ = 0;
  std::vector<Queued> queue_;
  PartTable table_;
  std::int64_t total_parts_ = 0;
};

}  // namespace kelvanor
