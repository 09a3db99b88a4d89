#include "path_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "text.h"

namespace kelvanor {
namespace {

bool IsReadableFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

}  // namespace

std::string CandidatePath(std::string_view folder, std::string_view token) {
  std::string path;
  path.reserve(folder.size() + token.size());
  path.append(folder).append(token);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

const PathLookup::Listing& PathLookup::ListingOf(const std::string& dir) {
  auto [it, inserted] = listings_.try_emplace(dir);
  if (!inserted) return it->second;
  Listing& listing = it->second;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return listing;
  listing.readable = true;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") listing.names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(listing.names.begin(), listing.names.end());
  for (const auto& name : listing.names)
    listing.by_lower_name.try_emplace(text::ToLower(text::DecodeFileText(name)), name);
  return listing;
}

std::optional<std::string> PathLookup::FindFile(std::string_view folder, std::string_view token) {
  const std::string candidate = CandidatePath(folder, token);
  if (candidate.empty() || candidate.back() == '/') return std::nullopt;  // names a folder

  // Walk the components, keeping the spelling found on disk.
  std::string resolved = candidate.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < candidate.size()) {
    std::size_t next = candidate.find('/', pos);
    if (next == std::string::npos) next = candidate.size();
    const std::string_view component = std::string_view(candidate).substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) continue;
    const Listing& listing = ListingOf(resolved);
    const bool exact = component == "." || component == ".." || !listing.readable ||
                       std::binary_search(listing.names.begin(), listing.names.end(), component);
    if (exact) {
      resolved += component;
    } else {
      const auto match = listing.by_lower_name.find(text::ToLower(text::DecodeFileText(component)));
      if (match == listing.by_lower_name.end()) return std::nullopt;
      resolved += match->second;
    }
    if (next < candidate.size()) resolved += '/';
  }
  if (!IsReadableFile(resolved)) return std::nullopt;
  return resolved;
}

}  // namespace kelvanor
