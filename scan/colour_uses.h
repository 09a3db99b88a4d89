#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour_code.h"
#include "pair_index.h"

namespace kelvanor {

/// A name used in a model (in one colour, when counted by colour), and how
/// often: a use more often than a count holds has more than one entry.
struct NameUse {
  std::uint32_t token;
  std::uint32_t count;
};
inline constexpr std::uint32_t kFullCount = ~std::uint32_t{0};

/// Counts a section's references by name and colour, a stretch of them at a
/// time, so that a large model can be counted while it is still being read.
class ColourUseCount {
 public:
  /// use_of_token: scratch, zero for every token, that the count keeps to
  /// itself until Finish or Discard, which leave it zero again.
  explicit ColourUseCount(std::vector<std::uint32_t>& use_of_token) : use_of_token_(use_of_token) {}
  ColourUseCount(const ColourUseCount&) = delete;
  ColourUseCount& operator=(const ColourUseCount&) = delete;

  /// Room for so many names, and for groups of colours for so many, at once:
  /// a large model's lists would otherwise be copied as they grow.
  void Reserve(std::size_t names, std::size_t names_in_colours);
  /// Counts the next count references with their colours; their tokens are
  /// below tokens.
  void Add(const std::uint32_t* references, const ColourId* colours, std::size_t count, std::size_t tokens);
  /// The uses by name in order of first use, each name's colours in order of
  /// first use.
  void Finish(std::vector<NameUse>& uses, std::vector<ColourId>& colours);
  /// Forgets what was counted.
  void Discard();

 private:
  static constexpr std::uint32_t kInGroup = std::uint32_t{1} << 31;
  struct Name {
    std::uint32_t token;
    ColourId colour;      // ColourGroup::kFree once in a group
    std::uint32_t count;  // then the group's number
  };
  struct Further {
    std::uint32_t group;
    ColourId colour;
    std::uint32_t count;
  };
  // A name's first eight colours in a section and how often each was met,
  // in one cache line: most names are used in a few colours, and a model's
  // references go from name to name at random.
  struct alignas(64) ColourGroup {
    // A direct colour's tag with more bits than a colour has: no reference's.
    static constexpr ColourId kFree = 0x7FFFFFFF;
    static constexpr std::uint32_t kSlots = 8;
    ColourId colours[kSlots] = {kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree};
    std::uint32_t counts[kSlots] = {};
    /// The slot that holds colour, or kSlots.
    std::uint32_t Find(ColourId colour) const;
  };

  std::vector<std::uint32_t>& use_of_token_;
  std::vector<Name> names_;
  std::vector<ColourGroup> groups_;
  std::vector<Further> further_;
  PairIndex further_at_;  // by group and colour, the one still counting
};

}  // namespace kelvanor
