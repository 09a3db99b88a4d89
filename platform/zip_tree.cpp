#include "zip_tree.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

#include "file_system.h"
#include "text.h"

namespace kelvanor {
namespace {

// Names are looked up lower-cased, "\" as "/".
void LowerInto(std::string& out, std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.resize(name.size());
    std::transform(name.begin(), name.end(), out.begin(), [](char c) {
      return c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    });
    return;
  }
  text::ToLowerInto(out, text::DecodeFileText(name));
  std::replace(out.begin(), out.end(), '\\', '/');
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

// What one handle of the unzip library reads the archive through: a
// position of its own and a buffer, so that the library's many small reads
// cost no system call (nor stdio's lock) each, and handles read at once.
struct Cursor {
  explicit Cursor(const ZipTree::Bytes& archive) : bytes(archive) {}
  const ZipTree::Bytes& bytes;
  std::uint64_t at = 0;
  std::uint64_t buffer_at = 0;
  std::size_t buffered = 0;
  bool failed = false;
  char buffer[16 * 1024];
};

uLong ReadBytes(voidpf, voidpf stream, void* into, uLong size) {
  Cursor& c = *static_cast<Cursor*>(stream);
  auto* out = static_cast<char*>(into);
  uLong done = 0;
  while (done < size && c.at < c.bytes.size) {
    if (c.at < c.buffer_at || c.at >= c.buffer_at + c.buffered) {
      c.buffer_at = c.at;
      c.buffered = 0;
      if (c.bytes.file < 0) {
        c.buffered = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof c.buffer, c.bytes.size - c.at));
        std::memcpy(c.buffer, c.bytes.memory.data() + c.at, c.buffered);
      } else {
        const std::int64_t n = fs::ReadAt(c.bytes.file, c.buffer, sizeof c.buffer, c.at);
        if (n <= 0) {
          c.failed = n < 0;
          break;
        }
        c.buffered = static_cast<std::size_t>(n);
      }
    }
    const auto offset = static_cast<std::size_t>(c.at - c.buffer_at);
    const auto n = static_cast<uLong>(std::min<std::uint64_t>(size - done, c.buffered - offset));
    std::memcpy(out + done, c.buffer + offset, n);
    done += n;
    c.at += n;
  }
  return done;
}

zlib_filefunc64_def Access(const ZipTree::Bytes* bytes) {
  zlib_filefunc64_def access{};
  access.opaque = const_cast<ZipTree::Bytes*>(bytes);
  access.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf {
    return new Cursor(*static_cast<ZipTree::Bytes*>(opaque));
  };
  access.zread_file = ReadBytes;
  access.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
  access.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return static_cast<Cursor*>(stream)->at; };
  access.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
    Cursor& c = *static_cast<Cursor*>(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                               : origin == ZLIB_FILEFUNC_SEEK_CUR ? c.at
                                                                  : c.bytes.size;
    if (offset > c.bytes.size - std::min(base, c.bytes.size)) return -1;
    c.at = base + offset;
    return 0;
  };
  access.zclose_file = [](voidpf, voidpf stream) -> int {
    delete static_cast<Cursor*>(stream);
    return 0;
  };
  access.zerror_file = [](voidpf, voidpf stream) -> int { return static_cast<Cursor*>(stream)->failed ? -1 : 0; };
  return access;
}

void* OpenHandle(const ZipTree::Bytes* bytes) {
  zlib_filefunc64_def access = Access(bytes);
  return unzOpen2_64("", &access);
}

}  // namespace

std::unique_ptr<ZipTree> ZipTree::Open(const std::string& path, std::uint32_t first_number, std::string& error) {
  const int file = fs::OpenForReading(path);
  const auto size = file >= 0 ? fs::RegularFileSize(file) : std::nullopt;
  if (!size) {
    if (file >= 0) fs::Close(file);
    error = "cannot be read";
    return nullptr;
  }
  return Make({file, {}, *size}, path, first_number, error);
}

std::unique_ptr<ZipTree> ZipTree::FromMemory(std::string_view data, std::uint32_t first_number, std::string& error) {
  return Make({-1, data, data.size()}, "memory.zip", first_number, error);
}

std::unique_ptr<ZipTree> ZipTree::Make(Bytes bytes, std::string path, std::uint32_t first_number, std::string& error) {
  std::unique_ptr<ZipTree> tree(new ZipTree(bytes, std::move(path), first_number));
  void* handle = OpenHandle(&tree->bytes_);
  if (handle == nullptr) {
    error = "not a zip archive that can be read";
    return nullptr;
  }
  tree->ReadDirectory(handle);
  tree->GiveBack(handle);
  return tree;
}

ZipTree::ZipTree(Bytes bytes, std::string path, std::uint32_t first_number)
    : bytes_(bytes), path_(std::move(path)), first_number_(first_number) {}

ZipTree::~ZipTree() {
  for (void* handle : free_handles_) unzClose(handle);
  if (bytes_.file >= 0) fs::Close(bytes_.file);
}

void ZipTree::ReadDirectory(void* handle) {
  // Numbers must stay clear of the top bits the resolver packs with them.
  const std::uint64_t most = (std::uint64_t{1} << 29) - first_number_;
  char stored[512];
  std::string name, lower;
  for (int at = unzGoToFirstFile(handle); at == UNZ_OK && entries_.size() < most; at = unzGoToNextFile(handle)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, stored, sizeof stored, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (info.size_filename <= sizeof stored) {
      name.assign(stored, info.size_filename);
    } else {  // a long name: read again whole
      name.resize(info.size_filename);
      if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                  0) != UNZ_OK)
        break;
    }
    unz64_file_pos position;
    if (unzGetFilePos64(handle, &position) != UNZ_OK) break;
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({name, position.pos_in_zip_directory, position.num_of_file, info.uncompressed_size});
    LowerInto(lower, name);
    if (!StaysInside(lower)) continue;
    // Every folder above an entry is there, whether the archive lists it or
    // not; once one is known, so are those above it.
    for (std::size_t slash = lower.rfind('/', lower.size() - 2); slash != std::string::npos;
         slash = slash == 0 ? std::string::npos : lower.rfind('/', slash - 1))
      if (!folders_.insert(lower.substr(0, slash + 1)).second) break;
    if (lower.back() == '/') {
      folders_.insert(lower);
      continue;
    }
    // Of names that differ only in letter case, the first stands for them.
    index_of_name_.try_emplace(lower, index);
  }
}

void* ZipTree::TakeHandle() const {
  {
    const std::lock_guard lock(handles_mutex_);
    if (!free_handles_.empty()) {
      void* handle = free_handles_.back();
      free_handles_.pop_back();
      return handle;
    }
  }
  // Another reader at once: a handle of its own reads only the archive's end.
  return OpenHandle(&bytes_);
}

void ZipTree::GiveBack(void* handle) const {
  const std::lock_guard lock(handles_mutex_);
  free_handles_.push_back(handle);
}

std::optional<FileTree::File> ZipTree::Find(std::string_view folder, std::string_view reference) {
  thread_local std::string key, lower;
  key.assign(folder).append(reference);
  LowerInto(lower, key);
  const auto it = index_of_name_.find(lower);
  if (it == index_of_name_.end()) return std::nullopt;
  return File{first_number_ + it->second, this, entries_[it->second].name};
}

std::unique_ptr<LineReader> ZipTree::Open(const File& file, std::size_t /*buffer_size*/) const {
  const Entry& entry = entries_[file.number - first_number_];
  // An entry that claims to be huge is not unpacked at all.
  const bool sized = entry.size <= kLargestEntry;
  const std::size_t size = sized ? static_cast<std::size_t>(entry.size) : 0;
  return std::make_unique<LineReader>(size, [&](char* buffer) {
    if (!sized) return false;
    void* handle = TakeHandle();
    if (handle == nullptr) return false;
    const unz64_file_pos position{entry.directory_offset, entry.index};
    bool whole = unzGoToFilePos64(handle, &position) == UNZ_OK && unzOpenCurrentFile(handle) == UNZ_OK;
    if (whole) {
      // Exactly the size the directory gives: an entry that unpacks to more
      // or to less is damaged, and its checksum is checked at its end.
      std::size_t read = 0;
      while (whole && read < size) {
        const int n = unzReadCurrentFile(handle, buffer + read,
                                         static_cast<unsigned>(std::min<std::size_t>(size - read, 1u << 30)));
        whole = n > 0;
        if (whole) read += static_cast<std::size_t>(n);
      }
      char probe;
      whole = whole && unzReadCurrentFile(handle, &probe, 1) == 0;
      whole = unzCloseCurrentFile(handle) == UNZ_OK && whole;
    }
    GiveBack(handle);
    return whole;
  });
}

std::string ZipTree::Path(const File& file) const { return path_ + "/" + std::string(file.name); }

bool ZipTree::HasFolder(std::string_view folder) {
  if (folder.empty()) return true;
  std::string lower;
  LowerInto(lower, folder);
  return folders_.contains(lower);
}

}  // namespace kelvanor
