#include "zip_tree.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

#include "text.h"
#include "zip_file.h"

namespace kelvanor {
namespace {

std::string Lower(std::string_view name) {
  std::string lower;
  text::ToLowerInto(lower, text::DecodeFileText(name));
  std::replace(lower.begin(), lower.end(), '\\', '/');
  return lower;
}

// Whether a name stays inside the archive: not absolute, no drive, no
// empty, "." or ".." part. Others are left out, as if not there.
bool StaysInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
    if (end == std::string_view::npos) return part != "." && part != "..";  // "" after the last "/": a folder
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
}

// An archive in memory, read through the unzip library's file access.
struct MemoryFile {
  std::string_view data;
  std::uint64_t at = 0;
};

zlib_filefunc64_def MemoryAccess(MemoryFile* file) {
  zlib_filefunc64_def access{};
  access.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
  access.zread_file = [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
    auto& memory = *static_cast<MemoryFile*>(stream);
    const auto n = static_cast<uLong>(std::min<std::uint64_t>(size, memory.data.size() - memory.at));
    std::memcpy(buffer, memory.data.data() + memory.at, n);
    memory.at += n;
    return n;
  };
  access.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
  access.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return static_cast<MemoryFile*>(stream)->at; };
  access.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
    auto& memory = *static_cast<MemoryFile*>(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                               : origin == ZLIB_FILEFUNC_SEEK_CUR ? memory.at
                                                                  : memory.data.size();
    if (offset > memory.data.size() - base) return -1;
    memory.at = base + offset;
    return 0;
  };
  access.zclose_file = [](voidpf, voidpf) -> int { return 0; };
  access.zerror_file = [](voidpf, voidpf) -> int { return 0; };
  access.opaque = file;
  return access;
}

}  // namespace

std::unique_ptr<ZipTree> ZipTree::Open(const std::string& path, std::uint32_t first_number, std::string& error) {
  void* archive = OpenZipFile(path);
  if (archive == nullptr) {
    error = "not a zip archive that can be read";
    return nullptr;
  }
  return std::unique_ptr<ZipTree>(new ZipTree(archive, path, first_number));
}

std::unique_ptr<ZipTree> ZipTree::FromMemory(std::string_view data, std::uint32_t first_number, std::string& error) {
  // The file the access reads lives as long as the tree: it is never closed
  // before the archive is.
  auto* file = new MemoryFile{data};
  zlib_filefunc64_def access = MemoryAccess(file);
  void* archive = unzOpen2_64("memory.zip", &access);
  if (archive == nullptr) {
    delete file;
    error = "not a zip archive that can be read";
    return nullptr;
  }
  std::unique_ptr<ZipTree> tree(new ZipTree(archive, "memory.zip", first_number));
  tree->memory_.reset(file);
  return tree;
}

ZipTree::ZipTree(void* archive, std::string path, std::uint32_t first_number)
    : archive_(archive), path_(std::move(path)), first_number_(first_number) {
  ReadDirectory();
}

void ZipTree::ReadDirectory() {
  // Numbers must stay clear of the top bits the resolver packs with them.
  const std::uint64_t most = (std::uint64_t{1} << 29) - first_number_;
  std::string name;
  for (int at = unzGoToFirstFile(archive_); at == UNZ_OK && names_.size() < most; at = unzGoToNextFile(archive_)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    name.resize(info.size_filename);
    unz64_file_pos position;
    if (unzGetCurrentFileInfo64(archive_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        unzGetFilePos64(archive_, &position) != UNZ_OK)
      break;
    const auto index = static_cast<std::uint32_t>(names_.size());
    names_.push_back(name);
    positions_.push_back({position.pos_in_zip_directory, position.num_of_file});
    std::string lower = Lower(name);
    if (!StaysInside(lower)) continue;
    // Every folder above an entry is there, whether the archive lists it or not.
    for (std::size_t slash = lower.find('/'); slash != std::string::npos; slash = lower.find('/', slash + 1))
      folders_.insert(lower.substr(0, slash + 1));
    if (lower.back() == '/') continue;
    // Of names that differ only in letter case, the first stands for them.
    entries_.try_emplace(std::move(lower), index);
  }
  entry_count_ = static_cast<std::uint32_t>(names_.size());
}

ZipTree::~ZipTree() { unzClose(archive_); }

void ZipTree::MemoryFileDeleter::operator()(void* file) const { delete static_cast<MemoryFile*>(file); }

std::optional<FileTree::File> ZipTree::Find(std::string_view folder, std::string_view reference) {
  std::string key(folder);
  key.append(reference);
  const auto it = entries_.find(Lower(key));
  if (it == entries_.end()) return std::nullopt;
  return File{first_number_ + it->second, this, names_[it->second]};
}

std::unique_ptr<LineReader> ZipTree::Open(const File& file, std::size_t /*buffer_size*/) const {
  const std::size_t index = file.number - first_number_;
  const std::lock_guard lock(mutex_);
  const unz64_file_pos position{positions_[index].directory_offset, positions_[index].index};
  unz_file_info64 info;
  const bool sized = unzGoToFilePos64(archive_, &position) == UNZ_OK &&
                     unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
                     info.uncompressed_size <= kLargestEntry;
  // An entry that claims to be huge is not unpacked at all.
  const std::size_t size = sized ? static_cast<std::size_t>(info.uncompressed_size) : 0;
  return std::make_unique<LineReader>(size, [&](char* buffer) {
    if (!sized || unzOpenCurrentFile(archive_) != UNZ_OK) return false;
    // Exactly the size the directory gives: what the entry unpacks to
    // beyond it is not taken, and one that ends early is damaged.
    std::size_t read = 0;
    bool whole = true;
    while (whole && read < size) {
      const int n = unzReadCurrentFile(archive_, buffer + read,
                                       static_cast<unsigned>(std::min<std::size_t>(size - read, 1u << 30)));
      whole = n > 0;
      if (whole) read += static_cast<std::size_t>(n);
    }
    char probe;
    whole = whole && unzReadCurrentFile(archive_, &probe, 1) == 0;
    // Read to its end, the entry's checksum is checked as it is closed.
    return unzCloseCurrentFile(archive_) == UNZ_OK && whole;
  });
}

std::string ZipTree::Path(const File& file) const { return path_ + "/" + std::string(file.name); }

bool ZipTree::HasFolder(std::string_view folder) { return folder.empty() || folders_.contains(Lower(folder)); }

}  // namespace kelvanor
