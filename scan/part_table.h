#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_code.h"
#include "pair_index.h"
#include "string_table.h"
#include "text.h"

namespace kelvanor {

/// How many references to a part were in one colour.
struct ColourCount {
  ColourId colour;
  std::int64_t count;
};

/// One distinct part of a scan.
struct PartRecord {
  std::string description;             ///< from the first line of the part's file
  bool bfc = false;                    ///< the part's file declares BFC certification
  std::string file_name;               ///< as the first reference wrote it
  std::int64_t count = 0;              ///< references counted
  std::vector<ColourCount> colours{};  ///< count by colour, in the order first met, when kept
  std::string moved_to{};              ///< for a stub left where a part was renumbered: the name it points to
  std::string bricklink{};             ///< its own BrickLink number, as its header writes it, when read
};

/// The part number of a file name: the text before its first ".", or the
/// whole name when it has none.
std::string_view StripExtension(std::string_view name);

/// The parts of a scan in the order first met, with their counts. Names are
/// compared lower-cased; an entry keeps the spelling that introduced it.
class PartTable {
 public:
  /// The entry whose name equals name when both are lower-cased; a new one,
  /// make() made, when there is none.
  template <typename Make>
  std::size_t EntryFor(std::string_view name, Make&& make) {
    text::ToLowerInto(lower_, name);
    if (const auto existing = lower_names_.Find(lower_)) return *existing;
    PartRecord record = make();
    lower_names_.Intern(lower_);
    counts_.push_back(0);
    parts_.push_back(std::move(record));
    return parts_.size() - 1;
  }

  /// Counts more references to entry k, in colour.
  void Count(std::size_t k, ColourId colour, std::int64_t references);
  /// Counts more references to entry k, colours not kept.
  void Count(std::size_t k, std::int64_t references) { counts_[k] += references; }

  /// Writes the counts into the entries: before parts() is read.
  void Settle();
  const std::vector<PartRecord>& parts() const { return parts_; }

 private:
  std::vector<PartRecord> parts_;
  std::vector<std::int64_t> counts_;  // entry k's count until Settle: far fewer bytes to reach than its entry
  StringTable lower_names_;           // entry k's name lower-cased is string k
  std::string lower_;                 // scratch for a name lower-cased
  PairIndex colour_at_;               // by entry and colour: the place in its colours
};

}  // namespace kelvanor
