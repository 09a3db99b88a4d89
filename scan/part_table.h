#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "string_table.h"

namespace kelvanor {

/// One distinct part of a scan.
struct PartRecord {
  std::string description;  ///< from the first line of the part's file
  bool bfc = false;         ///< the part's file declares BFC certification
  std::string file_name;    ///< as the first reference wrote it
  std::int64_t count = 0;   ///< references counted
};

/// The part number of a file name: the text before its first ".", or the
/// whole name when it has none.
std::string_view StripExtension(std::string_view name);

/// The parts of a scan in the order first met, with their counts. Names are
/// compared lower-cased; an entry keeps the spelling that introduced it.
class PartTable {
 public:
  /// The entry whose name equals name when both are lower-cased, if any.
  std::optional<std::size_t> Find(std::string_view name) const;

  /// Counts more references to entry k.
  void Count(std::size_t k, std::int64_t references = 1) { parts_[k].count += references; }

  /// Adds a new entry and returns its number.
  std::size_t AddNew(PartRecord record);

  const std::vector<PartRecord>& parts() const { return parts_; }

 private:
  std::vector<PartRecord> parts_;
  StringTable lower_names_;  // entry k's name lower-cased is string k
};

}  // namespace kelvanor
