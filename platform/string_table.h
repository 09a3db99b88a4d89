#pragma once

#include <cstdint>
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
    bool IsShort() const { return bytes_[0] != kLong; }

   private:
    friend class StringTable;
    std::string_view Text() const { return IsShort() ? std::string_view(bytes_ + 1, Size()) : long_text_; }
    std::size_t Size() const { return static_cast<unsigned char>(bytes_[0]); }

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
