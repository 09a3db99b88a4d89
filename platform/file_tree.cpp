#include "file_tree.h"

namespace kelvanor {

std::optional<FileTree::File> FolderTree::Find(std::string_view folder, std::string_view reference) {
  const auto found = lookup_.Find(folder, reference);
  if (!found) return std::nullopt;
  return File{found->number, found->folder, found->name};
}

std::unique_ptr<LineReader> FolderTree::Open(const File& file, std::size_t buffer_size) const {
  return std::make_unique<LineReader>(*static_cast<const OpenFolder*>(file.where), file.name, buffer_size);
}

std::string FolderTree::Path(const File& file) const {
  return static_cast<const OpenFolder*>(file.where)->path() + std::string(file.name);
}

bool FolderTree::HasFolder(std::string_view folder) { return lookup_.FindFolder(folder).has_value(); }

}  // namespace kelvanor
