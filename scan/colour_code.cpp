/*
 * Turns colour fields of the form 0x2RRGGBB into a 24-bit value and turns tagged colour numbers
 * back into report text. For example, "0x2c91a09" gives 0xC91A09; with the direct tag set, Text
 * gives "0x2C91A09" and DirectValue "#C91A09".
 */
#include "colour_code.h"

#include <cstdio>

namespace kelvanor {

std::optional<ColourId> ColourCodes::Direct(std::string_view field) {
  // Exactly 9 characters: "0x" or "0X", the digit 2, then six hex digits.
  if (field.size() != 9 || field[0] != '0' || (field[1] != 'x' && field[1] != 'X') || field[2] != '2')
    return std::nullopt;
  ColourId rgb = 0;
  for (const char c : field.substr(3)) {
    ColourId digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<ColourId>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<ColourId>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<ColourId>(c - 'A' + 10);
    else
      return std::nullopt;
    // Each hex digit shifts the value 4 bits left, so six digits fill 24 bits.
    rgb = rgb << 4 | digit;
  }
  return rgb;
}

std::string ColourCodes::Text(ColourId colour) const {
  // A text-tagged colour is its interned text, as written.
  if (colour & kTextTag) return std::string(others_.Text(colour & ~kTextTag));
  char text[16];
  if (colour & kDirectTag)
    std::snprintf(text, sizeof text, "0x2%06X", colour & 0xFFFFFF);
  else
    std::snprintf(text, sizeof text, "%u", colour);
  return text;
}

std::string ColourCodes::DirectValue(ColourId colour) {
  // Only a direct colour has a value; decimal and text colours give "".
  if ((colour & kDirectTag) == 0 || (colour & kTextTag)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFF);
  return text;
}

}  // namespace kelvanor
