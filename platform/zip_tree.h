#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_tree.h"

namespace kelvanor {

/// The files of a zip archive, as a library's folders. The archive's
/// directory is read once, when it is opened; entries are found by their
/// name in any letter case and read whole when opened, by several threads
/// at once. Entries whose name climbs out of the archive ("..") are left
/// out, and one that would unpack to more than kLargestEntry bytes, or to
/// other than it claims, cannot be read.
class ZipTree final : public FileTree {
 public:
  static constexpr std::uint64_t kLargestEntry = std::uint64_t{256} << 20;

  /// The archive at path, its entries numbered from first_number up; nothing,
  /// with error saying why, when it is not a zip archive that can be read.
  static std::unique_ptr<ZipTree> Open(const std::string& path, std::uint32_t first_number, std::string& error);
  /// The same for an archive in memory (data must outlive the tree).
  static std::unique_ptr<ZipTree> FromMemory(std::string_view data, std::uint32_t first_number, std::string& error);
  ~ZipTree() override;
  ZipTree(const ZipTree&) = delete;
  ZipTree& operator=(const ZipTree&) = delete;

  std::optional<File> Find(std::string_view folder, std::string_view reference) override;
  std::unique_ptr<LineReader> Open(const File& file, std::size_t buffer_size) const override;
  std::string Path(const File& file) const override;
  bool HasFolder(std::string_view folder) override;

  /// The next tree's first number: past the entries'.
  std::uint32_t end_number() const { return first_number_ + static_cast<std::uint32_t>(entries_.size()); }
  const std::string& path() const { return path_; }

  /// The archive's bytes: a file read by position, or memory.
  struct Bytes {
    int file = -1;
    std::string_view memory;
    std::uint64_t size = 0;
  };

 private:
  /// An entry: where the unzip library finds it again, and its size unpacked.
  struct Entry {
    std::string name;
    std::uint64_t directory_offset;
    std::uint64_t index;
    std::uint64_t size;
  };
  ZipTree(Bytes bytes, std::string path, std::uint32_t first_number);
  static std::unique_ptr<ZipTree> Make(Bytes bytes, std::string path, std::uint32_t first_number, std::string& error);
  void ReadDirectory(void* handle);
  /// A handle of the unzip library of the caller's own, and back.
  void* TakeHandle() const;
  void GiveBack(void* handle) const;

  const Bytes bytes_;
  const std::string path_;
  const std::uint32_t first_number_;
  std::vector<Entry> entries_;                                    // by index
  std::unordered_map<std::string, std::uint32_t> index_of_name_;  // by lower-cased name
  std::unordered_set<std::string> folders_;                       // lower-cased, ending in "/"
  mutable std::mutex handles_mutex_;
  mutable std::vector<void*> free_handles_;  // each reads the archive on its own
};

}  // namespace kelvanor
