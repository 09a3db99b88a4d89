#include "string_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvanor {
namespace {

std::uint64_t Load4(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

}  // namespace

// Eight bytes at a time, the last eight overlapping the word before.
std::uint32_t StringTable::Key::HashLong(std::string_view s) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) h = Mix(h, Word(s.data() + i));
  if (i < s.size()) h = Mix(h, Word(s.data() + s.size() - 8));
  return static_cast<std::uint32_t>(h);
}

// The n bytes at p (n at most 8) as the low bytes of a word, read without
// touching a byte past them.
std::uint64_t StringTable::Key::LoadUpTo8(const char* p, std::size_t n) {
  if (n >= 8) return Word(p);
  if (n >= 4) return Load4(p) | Load4(p + n - 4) << (8 * (n - 4));
  if (n == 0) return 0;
  const auto byte = [&](std::size_t k) { return std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

StringTable::Key::Key(std::string_view text) {
  if (text.size() >= sizeof bytes_) {
    bytes_[0] = kLong;
    long_text_ = text;
    hash_ = HashLong(text);
    return;
  }
  // Built in registers and stored whole: copying byte by byte and reading
  // back words would stall on every key (one per reference line).
  static_assert(std::endian::native == std::endian::little, "the words hold the bytes in memory order");
  const std::size_t n = text.size();
  const std::uint64_t t0 = LoadUpTo8(text.data(), n);
  const std::uint64_t t1 = n > 8 ? LoadUpTo8(text.data() + 8, n - 8) : 0;
  const std::uint64_t t2 = n > 16 ? LoadUpTo8(text.data() + 16, n - 16) : 0;
  Store(n, t0, t1, t2);
}

// Inlined into its callers: it runs once or more for every reference line.
[[gnu::always_inline]] inline std::size_t StringTable::SlotFor(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = key.hash_ & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == kEmpty) return i;
    if (slot.hash == key.hash_ && std::memcmp(slot.bytes, key.bytes_, sizeof slot.bytes) == 0 &&
        (key.IsShort() || Text(slot.id) == key.long_text_))
      return i;
  }
}

std::uint32_t StringTable::Intern(const Key& key) {
  Slot& slot = slots_[SlotFor(key)];
  if (slot.id != kEmpty) return slot.id;
  const auto id = static_cast<std::uint32_t>(size());
  const std::string_view text = key.Text();
  texts_.push_back(Keep(text));
  std::memcpy(slot.bytes, key.bytes_, sizeof slot.bytes);
  slot.hash = key.hash_;
  slot.id = id;
  // At most three quarters full keeps probe runs short.
  if (4 * size() > 3 * slots_.size()) Grow();
  if (listener_) listener_(id, Text(id));
  return id;
}

std::optional<std::uint32_t> StringTable::Find(std::string_view text) const {
  const Slot& slot = slots_[SlotFor(Key(text))];
  if (slot.id == kEmpty) return std::nullopt;
  return slot.id;
}

std::string_view StringTable::Keep(std::string_view text) {
  constexpr std::size_t kBlockSize = 64 * 1024;
  if (text.empty()) return {};
  if (text.size() > block_free_) {
    block_free_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_free_));
    block_end_ = blocks_.back().get() + block_free_;
  }
  char* at = block_end_ - block_free_;
  std::memcpy(at, text.data(), text.size());
  block_free_ -= text.size();
  return {at, text.size()};
}

void StringTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == kEmpty) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].id != kEmpty) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace kelvanor
