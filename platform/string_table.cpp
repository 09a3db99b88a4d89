#include "string_table.h"

#include <cstring>

namespace kelvanor {
namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 32);
}

std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// Eight bytes at a time, the last eight overlapping the word before.
std::uint32_t HashLong(std::string_view s) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) h = Mix(h, Word(s.data() + i));
  if (i < s.size()) h = Mix(h, Word(s.data() + s.size() - 8));
  return static_cast<std::uint32_t>(h);
}

}  // namespace

StringTable::Key::Key(std::string_view text) {
  if (text.size() >= sizeof bytes_) {
    bytes_[0] = kLong;
    long_text_ = text;
    hash_ = HashLong(text);
    return;
  }
  bytes_[0] = static_cast<char>(text.size());
  std::memcpy(bytes_ + 1, text.data(), text.size());
  hash_ = static_cast<std::uint32_t>(
      Mix(Mix(Mix(0x9E3779B97F4A7C15ULL, Word(bytes_)), Word(bytes_ + 8)), Word(bytes_ + 16)));
}

std::size_t StringTable::SlotFor(const Key& key) const {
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
  chars_.append(text);
  starts_.push_back(static_cast<std::uint32_t>(chars_.size()));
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
