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
    const char* data = text.data();
    const std::size_t size = text.size();
    std::memcpy(bytes_ + 8, &data, sizeof data);
    std::memcpy(bytes_ + 16, &size, sizeof size);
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

std::uint32_t StringTable::Add(const Key& key, std::size_t slot) {
  const auto id = static_cast<std::uint32_t>(size_);
  const auto [block, first] = PlaceOf(id);
  if (!records_[block]) records_[block] = std::make_unique_for_overwrite<Record[]>(block == 0 ? kFirstBlock : first);
  Record& record = records_[block][id - first];
  std::memset(record.bytes, 0, sizeof record.bytes);
  const std::string_view text = key.Text();
  if (text.size() <= kInline) {
    record.bytes[0] = static_cast<char>(text.size());
    std::memcpy(record.bytes + 1, text.data(), text.size());
  } else {
    record.bytes[0] = static_cast<char>(kLongSize);
    const auto size = static_cast<std::uint32_t>(text.size());
    const char* kept = Keep(text);
    std::memcpy(record.bytes + 4, &size, sizeof size);
    std::memcpy(record.bytes + 8, &kept, sizeof kept);
  }
  ++size_;
  ids_[slot] = id;
  tags_[slot] = TagOf(key.hash_);
  // At most three quarters full keeps probe runs short.
  if (4 * size_ > 3 * ids_.size()) Grow();
  if (listener_) listener_(id, Text(id));
  return id;
}

std::optional<std::uint32_t> StringTable::Find(std::string_view text) const {
  const std::uint32_t id = ids_[SlotFor(Key(text))];
  if (id == kEmpty) return std::nullopt;
  return id;
}

const char* StringTable::Keep(std::string_view text) {
  constexpr std::size_t kBlockSize = 64 * 1024;
  if (text.size() > block_free_) {
    block_free_ = std::max(kBlockSize, text.size());
    text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_free_));
    block_end_ = text_blocks_.back().get() + block_free_;
  }
  char* at = block_end_ - block_free_;
  std::memcpy(at, text.data(), text.size());
  block_free_ -= text.size();
  return at;
}

void StringTable::Grow() {
  // The slots keep a byte of each hash: the rest is worked out again.
  std::vector<std::uint32_t> ids(ids_.size() * 2, kEmpty);
  std::vector<std::uint8_t> tags(tags_.size() * 2);
  const std::size_t mask = ids.size() - 1;
  for (std::uint32_t id = 0; id < size_; ++id) {
    const std::uint32_t hash = Key(Text(id)).hash_;
    std::size_t i = hash & mask;
    while (ids[i] != kEmpty) i = (i + 1) & mask;
    ids[i] = id;
    tags[i] = TagOf(hash);
  }
  ids_.swap(ids);
  tags_.swap(tags);
}

}  // namespace kelvanor
