#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "line_reader.h"
#include "path_lookup.h"

namespace kelvanor {

/// Where library files come from: folders on disk, or a zip archive. A
/// file is asked for by a folder of the tree and a reference in the
/// library's spelling ("\" as "/", any letter case). Threads may ask at once.
class FileTree {
 public:
  /// A file found. number is the same for every name that leads to it and
  /// differs from every other file's of the trees that make one library;
  /// where and name are the tree's own.
  struct File {
    std::uint32_t number = 0;
    const void* where = nullptr;
    std::string_view name;
  };
  virtual ~FileTree() = default;

  /// The file folder + reference names, or nothing. A folder counts as absent.
  virtual std::optional<File> Find(std::string_view folder, std::string_view reference) = 0;
  /// Opens a file found for reading (closed when it cannot be read).
  virtual std::unique_ptr<LineReader> Open(const File& file, std::size_t buffer_size) const = 0;
  /// Its path for messages: a file's path, or the archive's followed by the entry's.
  virtual std::string Path(const File& file) const = 0;
  /// Whether a folder of the tree is there.
  virtual bool HasFolder(std::string_view folder) = 0;
};

/// A folder of a tree: one place a reference is looked for.
struct TreeFolder {
  FileTree* tree;
  std::string folder;  ///< ends in "/" (or is empty: the tree's top)
};

/// The files on disk. Folders are paths (ending in "/").
class FolderTree final : public FileTree {
 public:
  /// Files are numbered from first_number up.
  explicit FolderTree(std::uint32_t first_number = 0) : lookup_(first_number) {}
  std::optional<File> Find(std::string_view folder, std::string_view reference) override;
  std::unique_ptr<LineReader> Open(const File& file, std::size_t buffer_size) const override;
  std::string Path(const File& file) const override;
  bool HasFolder(std::string_view folder) override;
  /// Where folder is, spelled as on disk and ending in "/", or nothing.
  std::optional<std::string> FindFolder(std::string_view folder) { return lookup_.FindFolder(folder); }

 private:
  PathLookup lookup_;
};

}  // namespace kelvanor
