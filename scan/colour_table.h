#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "colour_code.h"
#include "library.h"

namespace kelvanor {

/// A colour as the library's LDConfig.ldr defines it.
struct ColourDefinition {
  std::string name;   ///< with "_" shown as a space
  std::string value;  ///< "#RRGGBB"
  std::string edge;   ///< "#RRGGBB"
  int alpha = 255;
};

/// The colours of a library: the "0 !COLOUR" lines of LDConfig.ldr in its
/// root folder (the name in any letter case), the first definition of a code
/// winning. Without the file it knows no colour.
class ColourTable {
 public:
  ColourTable() = default;
  explicit ColourTable(const Library& library);
  /// The same for the library folder library_root.
  explicit ColourTable(const std::string& library_root);

  /// Reads definitions from the lines of an LDConfig.ldr.
  void AddLine(std::string_view line);

  /// The definition of a code (as ColourCodes::Text gives it); a direct
  /// colour is its own, named by its value.
  std::optional<ColourDefinition> Find(const ColourCodes& codes, ColourId colour) const;

 private:
  std::unordered_map<std::string, ColourDefinition> by_code_;
};

}  // namespace kelvanor
