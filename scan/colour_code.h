#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "string_table.h"

namespace kelvanor {

/// A reference's colour as a number: a decimal code is its own value, a
/// direct colour 0x2RRGGBB and any other text are tagged.
using ColourId = std::uint32_t;

/// Colour 16: the colour of the reference that brought the model in.
inline constexpr ColourId kInheritedColour = 16;
/// The colour field of a line that has no other field than its name: the
/// name itself, made into a colour only if the reference is counted.
inline constexpr ColourId kColourIsName = ~ColourId{0};

/// The colours met in a scan, by number.
class ColourCodes {
 public:
  /// The colour a reference's colour field names. Decimal codes and direct
  /// colours need no table.
  ColourId Of(std::string_view field) {
    // The usual code: one to three digits, no leading zero.
    if (field.size() - 1 < 3 && field[0] > '0' && field[0] <= '9') {
      ColourId value = 0;
      bool digits = true;
      for (const char c : field) {
        digits = digits && c >= '0' && c <= '9';
        value = value * 10 + static_cast<ColourId>(c - '0');
      }
      if (digits) return value;
    }
    if (const auto number = Number(field)) return *number;
    return kTextTag | others_.Intern(WithoutLeadingZeros(field));
  }

  /// The same for a field followed in memory by at least 3 more readable
  /// bytes: a code of up to three digits, the usual kind, is read in one
  /// word, without a branch on its length.
  ColourId OfPadded(std::string_view field) {
    const std::size_t n = field.size();
    static_assert(std::endian::native == std::endian::little, "the word holds the characters in memory order");
    if (n - 1 < 3) {
      std::uint32_t word;
      std::memcpy(&word, field.data(), sizeof word);
      // The n characters moved to the end of three bytes, '0' before them.
      const std::uint32_t keep = (std::uint32_t{1} << (8 * n)) - 1;
      const auto shift = static_cast<unsigned>(8 * (3 - n));
      const std::uint32_t digits = (word & keep) << shift | (0x303030u & ~(keep << shift));
      // Each of the three bytes from '0' to '9'.
      if ((digits & 0xF0F0F0u) == 0x303030u && ((digits + 0x060606u) & 0xF0F0F0u) == 0x303030u) {
        const std::uint32_t d = digits - 0x303030u;
        return (d & 0xFF) * 100 + (d >> 8 & 0xFF) * 10 + (d >> 16);
      }
    }
    return Of(field);
  }

  /// A decimal code's or a direct colour's number, without a table; other
  /// texts have none.
  static std::optional<ColourId> Number(std::string_view field) {
    if (const auto code = Decimal(field)) return *code;
    if (const auto rgb = Direct(field)) return kDirectTag | *rgb;
    return std::nullopt;
  }

  /// The code as reports show it: a decimal number without leading zeros,
  /// a direct colour with its hex digits in upper case, else as written.
  std::string Text(ColourId colour) const;

  /// The "#RRGGBB" of a direct colour, or "".
  static std::string DirectValue(ColourId colour);

  /// Whether the code is a decimal number, which sorts before the others.
  static bool IsDecimal(ColourId colour) { return (colour & (kDirectTag | kTextTag)) == 0; }
  /// Whether a code kept as text (as Text gives it) is a decimal number too
  /// large to be kept as one.
  static bool IsLargeDecimal(std::string_view text) { return AllDigits(text); }

 private:
  static constexpr ColourId kDirectTag = ColourId{1} << 30;
  static constexpr ColourId kTextTag = ColourId{1} << 31;
  static bool AllDigits(std::string_view field) {
    return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  /// A decimal code as its value shows it; any other text as it is.
  static std::string_view WithoutLeadingZeros(std::string_view field) {
    if (!AllDigits(field)) return field;
    const std::size_t zeros = std::min(field.find_first_not_of('0'), field.size() - 1);
    return field.substr(zeros);
  }
  /// Any decimal code whose value fits below the tags; a larger one is kept
  /// as text, without its leading zeros.
  static std::optional<ColourId> Decimal(std::string_view field) {
    if (!AllDigits(field)) return std::nullopt;
    const std::string_view digits = WithoutLeadingZeros(field);
    if (digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value >= kDirectTag) return std::nullopt;
    return static_cast<ColourId>(value);
  }
  static std::optional<ColourId> Direct(std::string_view field);

  StringTable others_;
};

}  // namespace kelvanor
