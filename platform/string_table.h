#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvanor {

/// Distinct strings, each kept once and named by number in the order added.
/// A flat hash table of 5-byte slots (a number and a byte of the hash) over
/// texts kept in blocks: small enough for a model of millions of distinct
/// names, and a slot can be fetched ahead of its lookup. Reference names, the names in
/// folder listings and the part table's names are looked up through it up
/// to millions of times a scan.
class StringTable {
 public:
  /// A string made ready for lookup. A short one holds its own text; a long
  /// one views the caller's.
  class Key {
   public:
    explicit Key(std::string_view text);
    Key() = default;
    /// The same key, for a text followed in memory by at least kReadAhead
    /// readable bytes: read in whole words, without a branch on its length.
    static Key OfPadded(std::string_view text) {
      Key key;
      key.SetPadded(text);
      return key;
    }
    /// Makes this the key OfPadded gives, in place: a key built elsewhere and
    /// copied here would be read back at once in other pieces than it was
    /// written in, which stalls.
    void SetPadded(std::string_view text) {
      if (text.size() >= sizeof bytes_) {
        *this = Key(text);
        return;
      }
      // Ones over the text's bytes, zeros past them: the words of kKeep from
      // 24 - n on mask the n bytes of a 24-byte read.
      static constexpr unsigned char kKeep[48] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      const std::size_t n = text.size();
      const char* keep = reinterpret_cast<const char*>(kKeep) + 24 - n;
      Store(n, Word(text.data()) & Word(keep), Word(text.data() + 8) & Word(keep + 8),
            Word(text.data() + 16) & Word(keep + 16));
    }
    static constexpr std::size_t kReadAhead = 24;
    bool IsShort() const { return bytes_[0] != kLong; }

   private:
    friend class StringTable;
    static std::uint64_t Word(const char* at) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      return word;
    }
    static std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
      h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
      return h ^ (h >> 32);
    }
    static std::uint32_t HashLong(std::string_view s);
    static std::uint64_t LoadUpTo8(const char* p, std::size_t n);
    std::string_view Text() const {
      if (IsShort()) return {bytes_ + 1, Size()};
      const char* text;
      std::size_t size;
      std::memcpy(&text, bytes_ + 8, sizeof text);
      std::memcpy(&size, bytes_ + 16, sizeof size);
      return {text, size};
    }
    std::size_t Size() const { return static_cast<unsigned char>(bytes_[0]); }
    /// Sets a short key from the text's n bytes in three words, zero past them.
    void Store(std::size_t n, std::uint64_t t0, std::uint64_t t1, std::uint64_t t2) {
      const std::uint64_t w0 = n | t0 << 8, w1 = t0 >> 56 | t1 << 8, w2 = t1 >> 56 | t2 << 8;
      std::memcpy(bytes_, &w0, 8);
      std::memcpy(bytes_ + 8, &w1, 8);
      std::memcpy(bytes_ + 16, &w2, 8);
      hash_ = static_cast<std::uint32_t>(Mix(Mix(Mix(0x9E3779B97F4A7C15ULL, w0), w1), w2));
    }

    // A short key: its size, then its text, zero-filled. A long one: kLong,
    // then where its text is and its size, in bytes 8 and 16.
    alignas(8) char bytes_[24] = {};
    std::uint32_t hash_ = 0;
  };

  /// The string's number, adding it when new.
  std::uint32_t Intern(std::string_view text) { return Intern(Key(text)); }
  std::uint32_t Intern(const Key& key) {
    // Inline: nearly every lookup of a model's names finds one.
    const std::size_t slot = SlotFor(key);
    const std::uint32_t id = ids_[slot];
    return id != kEmpty ? id : Add(key, slot);
  }
  /// The string's number, when it was added.
  std::optional<std::uint32_t> Find(std::string_view text) const;
  /// Starts fetching the slot where key will be looked up.
  void Prefetch(const Key& key) const {
    const std::size_t slot = key.hash_ & (ids_.size() - 1);
    __builtin_prefetch(&ids_[slot]);
    __builtin_prefetch(&tags_[slot]);
  }

  /// The string's text. It stays where it is for the table's life, so the
  /// view stays valid while more strings are added. Another thread may ask
  /// for a string handed to it (through a lock) while strings are added.
  std::string_view Text(std::uint32_t id) const {
    const Record& record = RecordOf(id);
    const auto size = static_cast<unsigned char>(record.bytes[0]);
    if (size != kLongSize) return {record.bytes + 1, size};
    std::uint32_t long_size;
    const char* text;
    std::memcpy(&long_size, record.bytes + 4, sizeof long_size);
    std::memcpy(&text, record.bytes + 8, sizeof text);
    return {text, long_size};
  }
  std::size_t size() const { return size_; }
  /// Gives back the room for lookups once none will follow: after it, only
  /// Text and size may be used.
  void DropIndex() {
    std::vector<std::uint32_t>().swap(ids_);
    std::vector<std::uint8_t>().swap(tags_);
  }
  /// Hands every new string to listener as it is added.
  void SetListener(std::function<void(std::uint32_t, std::string_view)> listener) { listener_ = std::move(listener); }

 private:
  static constexpr char kLong = '\xFF';  // in a key's size byte: longer than 23 bytes
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  static constexpr unsigned char kLongSize = 0xFF;
  /// The slot holding key, or the empty slot where it belongs.
  std::size_t SlotFor(const Key& key) const {
    const std::size_t mask = ids_.size() - 1;
    const std::uint8_t tag = TagOf(key.hash_);
    for (std::size_t i = key.hash_ & mask;; i = (i + 1) & mask) {
      const std::uint32_t id = ids_[i];
      if (id == kEmpty) return i;
      if (tags_[i] == tag && (key.Size() <= kInline ? SameShort(RecordOf(id), key) : Text(id) == key.Text())) return i;
    }
  }
  /// Adds key, which is not in the table, at its empty slot.
  std::uint32_t Add(const Key& key, std::size_t slot);
  void Grow();

  /// A string's text in 16 bytes: its size in the first byte and up to 15
  /// bytes of text, zero-filled; or for a longer one kLongSize, its size in
  /// bytes 4 to 7 and where the text is kept in bytes 8 to 15. A lookup of a
  /// short name finds it here in two words, without reading anything else.
  struct alignas(16) Record {
    char bytes[16];
  };
  static constexpr std::size_t kInline = 15;
  /// Whether a record holds a short key's text: its size byte and text are
  /// laid out as a record's are, zero-filled both, so that up to 15 bytes of
  /// text compare in two words.
  static bool SameShort(const Record& record, const Key& key) {
    return Key::Word(record.bytes) == Key::Word(key.bytes_) && Key::Word(record.bytes + 8) == Key::Word(key.bytes_ + 8);
  }
  /// The records are in blocks that never move, of 1024, 1024, 2048, 4096,
  /// ... entries, so that a thread may read them while more are added.
  static constexpr std::size_t kFirstBlock = 1024;
  struct Place {
    std::size_t block;  ///< the block that holds a string
    std::size_t first;  ///< the number of the block's first string
  };
  static Place PlaceOf(std::uint32_t id) {
    // Without a branch: the first block's strings are looked up as often as
    // any, and a branch on them is hard to foresee.
    const auto block = static_cast<std::size_t>(std::bit_width(std::uint64_t{id / kFirstBlock} << 1 | 1)) - 1;
    return {block, (kFirstBlock / 2 << block) & (std::size_t{0} - (block != 0))};
  }
  const Record& RecordOf(std::uint32_t id) const {
    const Place place = PlaceOf(id);
    return records_[place.block][id - place.first];
  }
  /// A copy of a text too long for its record, in text_blocks_.
  const char* Keep(std::string_view text);

  std::size_t size_ = 0;
  std::array<std::unique_ptr<Record[]>, 24> records_;  // room for 2^32 strings
  std::vector<std::unique_ptr<char[]>> text_blocks_;
  char* block_end_ = nullptr;   // the end of the last text block
  std::size_t block_free_ = 0;  // bytes free before it
  // The slots: a string's number, or kEmpty, and the top byte of its hash,
  // which rules out most other strings without looking at their texts.
  static constexpr std::size_t kFirstSlots = 64;
  std::vector<std::uint32_t> ids_ = std::vector<std::uint32_t>(kFirstSlots, kEmpty);
  std::vector<std::uint8_t> tags_ = std::vector<std::uint8_t>(kFirstSlots);
  static std::uint8_t TagOf(std::uint32_t hash) { return static_cast<std::uint8_t>(hash >> 24); }
  std::function<void(std::uint32_t, std::string_view)> listener_;
};

}  // namespace kelvanor
