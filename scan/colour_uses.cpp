#include "colour_uses.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "memory_hint.h"

namespace kelvanor {

// Compared all at once, without a branch.
std::uint32_t ColourUseCount::ColourGroup::Find(ColourId colour) const {
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi32(static_cast<int>(colour));
  const auto* slots = reinterpret_cast<const __m128i*>(colours);
  const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(slots), wanted))) |
                    _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(slots + 1), wanted))) << 4;
#else
  std::uint32_t found = 0;
  for (std::uint32_t k = 0; k < kSlots; ++k) found |= std::uint32_t{colours[k] == colour} << k;
#endif
  return found ? static_cast<std::uint32_t>(__builtin_ctz(static_cast<unsigned>(found))) : kSlots;
}

void ColourUseCount::Reserve(std::size_t names, std::size_t names_in_colours) {
  ReserveForWholeUse(names_, names);
  ReserveForWholeUse(groups_, names_in_colours);
}

// use_of_token_ holds 1 + a name's entry while the name has been met in one
// colour, then its colour group, marked. A name's colours past eight, and
// counts past what a count holds, are kept aside as further uses of its
// group.
void ColourUseCount::Add(const std::uint32_t* references, const ColourId* colours, std::size_t count,
                         std::size_t tokens) {
  static_assert(sizeof(ColourGroup) == 64);
  if (use_of_token_.size() < tokens) use_of_token_.resize(tokens);
  std::uint32_t* const use_of_token = use_of_token_.data();
  for (std::size_t i = 0; i < count; ++i) {
    // Fetched a few references ahead: the groups are too many for the
    // nearest cache. Where is chosen without a branch, which would be
    // hard to foresee; a name not met yet fetches something harmless.
    constexpr std::size_t kAhead = 16;
    if (i + kAhead < count) {
      const std::uint32_t ahead = use_of_token[references[i + kAhead]];
      const std::uintptr_t group =
          reinterpret_cast<std::uintptr_t>(groups_.data()) + std::uintptr_t{ahead & ~kInGroup} * sizeof(ColourGroup);
      const std::uintptr_t name =
          reinterpret_cast<std::uintptr_t>(names_.data()) + std::uintptr_t{ahead - (ahead != 0)} * sizeof(Name);
      const std::uintptr_t in_group = std::uintptr_t{0} - std::uintptr_t{(ahead & kInGroup) != 0};
      __builtin_prefetch(reinterpret_cast<const void*>((group & in_group) | (name & ~in_group)));
    }
    const std::uint32_t token = references[i];
    const ColourId colour = colours[i];
    std::uint32_t& use = use_of_token[token];
    if (use == 0) {
      names_.push_back({token, colour, 1});
      use = static_cast<std::uint32_t>(names_.size());
      continue;
    }
    if ((use & kInGroup) == 0) {
      Name& name = names_[use - 1];
      if (name.colour == colour && name.count != kFullCount) {
        ++name.count;
        continue;
      }
      // A second colour: the name's colours go into a group of their own.
      ColourGroup& group = groups_.emplace_back();
      group.colours[0] = name.colour;
      group.counts[0] = name.count;
      name.colour = ColourGroup::kFree;
      name.count = static_cast<std::uint32_t>(groups_.size() - 1);
      use = kInGroup | name.count;
    }
    const std::uint32_t g = use & ~kInGroup;
    ColourGroup& group = groups_[g];
    std::uint32_t slot = group.Find(colour);
    if (slot < ColourGroup::kSlots && group.counts[slot] != kFullCount) [[likely]] {
      ++group.counts[slot];
      continue;
    }
    if (slot == ColourGroup::kSlots && (slot = group.Find(ColourGroup::kFree)) < ColourGroup::kSlots)
      group.colours[slot] = colour;
    if (slot < ColourGroup::kSlots) {
      if (group.counts[slot] == kFullCount) {  // continued in a further use
        further_.push_back({g, colour, kFullCount});
        group.counts[slot] = 0;
      }
      ++group.counts[slot];
      continue;
    }
    std::uint32_t at = further_at_.Find(g, colour);
    if (at == PairIndex::kAbsent || further_[at].count == kFullCount) {
      at = static_cast<std::uint32_t>(further_.size());
      further_.push_back({g, colour, 0});
      further_at_.Set(g, colour, at);
    }
    ++further_[at].count;
  }
}

void ColourUseCount::Finish(std::vector<NameUse>& uses, std::vector<ColourId>& colours) {
  std::stable_sort(further_.begin(), further_.end(),
                   [](const Further& a, const Further& b) { return a.group < b.group; });
  uses.reserve(names_.size() + 3 * groups_.size());
  colours.reserve(uses.capacity());
  for (const Name& name : names_) {
    if (name.colour != ColourGroup::kFree) {
      uses.push_back({name.token, name.count});
      colours.push_back(name.colour);
      continue;
    }
    const ColourGroup& group = groups_[name.count];
    for (std::uint32_t k = 0; k < ColourGroup::kSlots && group.colours[k] != ColourGroup::kFree; ++k) {
      uses.push_back({name.token, group.counts[k]});
      colours.push_back(group.colours[k]);
    }
    const auto first = std::lower_bound(further_.begin(), further_.end(), name.count,
                                        [](const Further& f, std::uint32_t g) { return f.group < g; });
    for (auto f = first; f != further_.end() && f->group == name.count; ++f) {
      uses.push_back({name.token, f->count});
      colours.push_back(f->colour);
    }
  }
  Discard();
}

void ColourUseCount::Discard() {
  for (const Name& name : names_) use_of_token_[name.token] = 0;
  names_.clear();
  groups_.clear();
  further_.clear();
  further_at_ = PairIndex();
}

}  // namespace kelvanor
