#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvanor {

/// A number for each pair of 32-bit numbers, in a flat table: for counts
/// by name and colour, of which a model may hold a million.
class PairIndex {
 public:
  static constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

  /// The number for (a, b), or kAbsent. b is not ~0 when a is ~0.
  std::uint32_t Find(std::uint32_t a, std::uint32_t b) const {
    if (keys_.empty()) return kAbsent;
    const std::uint64_t key = Key(a, b);
    for (std::size_t i = Slot(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == kEmpty) return kAbsent;
    }
  }

  /// Starts fetching the slot where (a, b) will be looked up.
  void Prefetch(std::uint32_t a, std::uint32_t b) const {
    if (!keys_.empty()) {
      const std::size_t slot = Slot(Key(a, b));
      __builtin_prefetch(&keys_[slot]);
      __builtin_prefetch(&values_[slot]);
    }
  }

  /// Sets the number for (a, b).
  void Set(std::uint32_t a, std::uint32_t b, std::uint32_t value) {
    if (2 * (size_ + 1) > keys_.size()) Grow();
    const std::uint64_t key = Key(a, b);
    std::size_t i = Slot(key);
    while (keys_[i] != key && keys_[i] != kEmpty) i = (i + 1) & (keys_.size() - 1);
    if (keys_[i] == kEmpty) ++size_;
    keys_[i] = key;
    values_[i] = value;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return std::uint64_t{a} << 32 | b; }
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (keys_.size() - 1);
  }
  void Grow() {
    std::vector<std::uint64_t> keys(std::max<std::size_t>(64, keys_.size() * 2), kEmpty);
    std::vector<std::uint32_t> values(keys.size());
    keys.swap(keys_);
    values.swap(values_);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k] == kEmpty) continue;
      std::size_t i = Slot(keys[k]);
      while (keys_[i] != kEmpty) i = (i + 1) & (keys_.size() - 1);
      keys_[i] = keys[k];
      values_[i] = values[k];
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t size_ = 0;
};

}  // namespace kelvanor
