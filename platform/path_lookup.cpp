#include "path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "text.h"

namespace kelvanor {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
  if (d == nullptr) {
    // A folder that is not there holds nothing; one we may not list may
    // still hold files we can open by name.
    listing.state = errno == ENOENT || errno == ENOTDIR ? Listing::State::kMissing : Listing::State::kUnlistable;
    return listing;
  }
  listing.state = Listing::State::kListed;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Kind kind = Kind::kUnknown;  // links and unknown types are looked at when needed
    if (e->d_type == DT_REG)
      kind = Kind::kFile;
    else if (e->d_type == DT_DIR)
      kind = Kind::kFolder;
    else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
      kind = Kind::kOther;
    // Of names that differ only in letter case, the smallest stands for them.
    auto [spelling, added] = listing.by_lower_name.try_emplace(text::ToLower(text::DecodeFileText(name)), name);
    if (!added && name < spelling->second) spelling->second = name;
    listing.kinds.emplace(std::move(name), kind);
  }
  ::closedir(d);
  return listing;
}

const PathLookup::Folder& PathLookup::FolderOf(std::string_view folder) {
  // A scan asks for the same few folders again and again.
  for (const auto& [name, known] : recent_folders_)
    if (name == folder) return *known;
  auto [it, inserted] = folders_.try_emplace(std::string(folder));
  if (recent_folders_.size() < 8) recent_folders_.emplace_back(it->first, &it->second);
  if (!inserted) return it->second;
  Folder& found = it->second;
  std::string path = CandidatePath(folder, "");
  // A folder spelled as on disk needs no listing of the folders above it;
  // otherwise its components are matched like a token's, once.
  struct stat st {};
  const bool exact = path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  const auto resolved = exact ? std::optional<std::string>(path) : Walk(path.front() == '/' ? "/" : "", path);
  if (!resolved) {
    found.missing = true;
    return found;
  }
  found.resolved = *resolved;
  if (!found.resolved.empty() && found.resolved.back() != '/') found.resolved += '/';
  found.listing = &ListingOf(found.resolved);
  found.missing = found.listing->state == Listing::State::kMissing;
  return found;
}

std::optional<std::string> PathLookup::FindFile(std::string_view folder, std::string_view token) {
  if (token.empty() || token.back() == '/' || token.back() == '\\') return std::nullopt;  // names a folder
  const Folder& base = FolderOf(folder);
  if (base.missing) return std::nullopt;
  if (token.find_first_of("/\\") == std::string_view::npos && token != "." && token != "..") {
    // The usual case: a plain file name in a folder listed before.
    const Listing& listing = *base.listing;
    if (listing.state == Listing::State::kListed) {
      Kind kind;
      std::string name;
      if (auto exact = listing.kinds.find(std::string(token)); exact != listing.kinds.end()) {
        name = exact->first;
        kind = exact->second;
      } else {
        const auto match = listing.by_lower_name.find(text::ToLower(text::DecodeFileText(token)));
        if (match == listing.by_lower_name.end()) return std::nullopt;
        name = match->second;
        kind = listing.kinds.at(name);
      }
      std::string path = base.resolved + name;
      if (kind == Kind::kFile || (kind == Kind::kUnknown && IsRegularFile(path))) return path;
      return std::nullopt;
    }
  }
  std::string relative(token);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return Walk(base.resolved, relative);
}

std::optional<std::string> PathLookup::Walk(std::string resolved, std::string_view relative) {
  Kind last = Kind::kFolder;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t next = relative.find('/', pos);
    if (next == std::string_view::npos) next = relative.size();
    const std::string component(relative.substr(pos, next - pos));
    pos = next + 1;
    if (component.empty()) continue;
    last = Kind::kUnknown;
    if (component == "." || component == "..") {
      resolved += component;
      last = Kind::kFolder;
    } else {
      const Listing& listing = ListingOf(resolved);
      if (listing.state == Listing::State::kMissing) return std::nullopt;
      if (listing.state == Listing::State::kUnlistable) {
        resolved += component;
      } else if (auto exact = listing.kinds.find(component); exact != listing.kinds.end()) {
        resolved += component;
        last = exact->second;
      } else {
        const auto match = listing.by_lower_name.find(text::ToLower(text::DecodeFileText(component)));
        if (match == listing.by_lower_name.end()) return std::nullopt;
        resolved += match->second;
        last = listing.kinds.at(match->second);
      }
    }
    if (next < relative.size()) resolved += '/';
  }
  if (relative.empty() || relative.back() == '/') return resolved;  // a folder, for FolderOf
  if (last == Kind::kFile) return resolved;
  if (last == Kind::kUnknown && IsRegularFile(resolved)) return resolved;
  return std::nullopt;
}

}  // namespace kelvanor
