#pragma once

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
/// A flat hash table whose slots hold short strings themselves: a lookup
/// costs one cache line, which can be fetched ahead of the lookup. Reference
/// names, the names in folder listings and the part table's names are looked
/// up through it up to millions of times a scan.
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
      if (text.size() >= sizeof bytes_) return Key(text);
      // Ones over the text's bytes, zeros past them: the words of kKeep from
      // 24 - n on mask the n bytes of a 24-byte read.
      static constexpr unsigned char kKeep[48] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      const std::size_t n = text.size();
      const char* keep = reinterpret_cast<const char*>(kKeep) + 24 - n;
      Key key;
      key.Store(n, Word(text.data()) & Word(keep), Word(text.data() + 8) & Word(keep + 8),
                Word(text.data() + 16) & Word(keep + 16));
      return key;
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
    std::string_view Text() const { return IsShort() ? std::string_view(bytes_ + 1, Size()) : long_text_; }
    std::size_t Size() const { return static_cast<unsigned char>(bytes_[0]); }
    /// Sets a short key from the text's n bytes in three words, zero past them.
    void Store(std::size_t n, std::uint64_t t0, std::uint64_t t1, std::uint64_t t2) {
      const std::uint64_t w0 = n | t0 << 8, w1 = t0 >> 56 | t1 << 8, w2 = t1 >> 56 | t2 << 8;
      std::memcpy(bytes_, &w0, 8);
      std::memcpy(bytes_ + 8, &w1, 8);
      std::memcpy(bytes_ + 16, &w2, 8);
      hash_ = static_cast<std::uint32_t>(Mix(Mix(Mix(0x9E3779B97F4A7C15ULL, w0), w1), w2));
    }

    alignas(8) char bytes_[24] = {};  // size, then the text, zero-filled
    std::uint32_t hash_ = 0;
    std::string_view long_text_;
  };

  /// The string's number, adding it when new.
  std::uint32_t Intern(std::string_view text) { return Intern(Key(text)); }
  std::uint32_t Intern(const Key& key);
  /// The string's number, when it was added.
  std::optional<std::uint32_t> Find(std::string_view text) const;
  /// Starts fetching the slot where key will be looked up.
  void Prefetch(const Key& key) const { __builtin_prefetch(&slots_[key.hash_ & (slots_.size() - 1)]); }

  /// The string's text. It stays where it is for the table's life, so the
  /// view stays valid while more strings are added.
  std::string_view Text(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }
  /// Hands every new string to listener as it is added.
  void SetListener(std::function<void(std::uint32_t, std::string_view)> listener) { listener_ = std::move(listener); }

 private:
  static constexpr char kLong = '\xFF';  // in a key's size byte: longer than 23 bytes
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  struct alignas(32) Slot {
    char bytes[24] = {};  // the key's bytes
    std::uint32_t hash = 0;
    std::uint32_t id = kEmpty;
  };
  /// The slot holding key, or the empty slot where it belongs.
  std::size_t SlotFor(const Key& key) const;
  void Grow();

  /// A copy of text in blocks_.
  std::string_view Keep(std::string_view text);

  std::vector<std::string_view> texts_;  // by number, into blocks_
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_end_ = nullptr;   // the end of the last block
  std::size_t block_free_ = 0;  // bytes free before it
  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::function<void(std::uint32_t, std::string_view)> listener_;
};

}  // namespace kelvanor
