#pragma once

#include <cstddef>

// The BrickLink tables of data/bricklink, made into C++ at build time.
namespace kelvanor::bricklink {

/// An LDraw colour, as LDConfig.ldr names it, and its BrickLink colour.
struct ColourRow {
  int ldraw_code;
  const char* ldraw_name;  ///< as LDConfig.ldr writes it, "_" for spaces
  int bricklink_id;        ///< -1 when no BrickLink colour is known
};
/// An LDraw part number that BrickLink lists under another number.
struct PartRow {
  const char* ldraw_part;  ///< lower-cased
  const char* item;
};

extern const ColourRow kColourRows[];
extern const std::size_t kColourRowCount;
extern const PartRow kPartRows[];
extern const std::size_t kPartRowCount;

}  // namespace kelvanor::bricklink
