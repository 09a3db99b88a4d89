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
/// name in any letter case and read whole when opened. Entries whose name
/// climbs out of the archive ("..") are left out, and one that would unpack
/// to more than kLargestEntry bytes cannot be read.
class ZipTree final : public FileTree {
 public:
  static constexpr std::uint64_t kLargestEntry = std::uint64_t{256} << 20;

  /// The archive at path, its entries numbered from first_number up; nothing,
  /// with error saying why, when it is not a zip archive that can be read.
  static std::unique_ptr<ZipTree> Open(const std::string& path, std::uint32_t first_number, std::string& error);
  /// The same for an archive in memory (data must outlive the tree), for tests.
  static std::unique_ptr<ZipTree> FromMemory(std::string_view data, std::uint32_t first_number, std::string& error);
  ~ZipTree() override;

  std::optional<File> Find(std::string_view folder, std::string_view reference) override;
  std::unique_ptr<LineReader> Open(const File& file, std::size_t buffer_size) const override;
  std::string Path(const File& file) const override;
  bool HasFolder(std::string_view folder) override;

  /// How many numbers the entries take: the next tree's first number is past them.
  std::uint32_t end_number() const { return first_number_ + entry_count_; }
  const std::string& path() const { return path_; }

 private:
  /// Where an entry lies in the archive, as the unzip library finds it again.
  struct Position {
    std::uint64_t directory_offset;
    std::uint64_t index;
  };
  ZipTree(void* archive, std::string path, std::uint32_t first_number);
  void ReadDirectory();

  void* const archive_;  // the unzip library's handle
  const std::string path_;
  const std::uint32_t first_number_;
  std::uint32_t entry_count_ = 0;
  std::unordered_map<std::string, std::uint32_t> entries_;  // by lower-cased name: index
  std::vector<std::string> names_;                          // by index: name as stored
  std::vector<Position> positions_;                         // by index
  std::unordered_set<std::string> folders_;                 // lower-cased, ending in "/"
  mutable std::mutex mutex_;                                // one reader of the archive at a time
  struct MemoryFileDeleter {
    void operator()(void* file) const;
  };
  std::unique_ptr<void, MemoryFileDeleter> memory_;  // an archive in memory, read by the archive's handle
};

}  // namespace kelvanor
