#include "path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "text.h"

namespace kelvanor {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A plain loop: find_first_of with two characters costs a call per character.
bool HasSeparator(std::string_view token) {
  for (const char c : token)
    if (c == '/' || c == '\\') return true;
  return false;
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
  const auto [it, inserted] = listing_of_path_.try_emplace(dir, nullptr);
  if (!inserted) return *it->second;
  // However many spellings lead to a folder, it is listed once.
  const char* const path = dir.empty() ? "." : dir.c_str();
  struct stat st {};
  const bool known = ::stat(path, &st) == 0;
  if (known) {
    if (const auto same = listing_of_folder_.find({st.st_dev, st.st_ino}); same != listing_of_folder_.end())
      return *(it->second = same->second);
  }
  Listing& listing = *(it->second = listings_.emplace_back(std::make_unique<Listing>()).get());
  DIR* d = ::opendir(path);
  if (d == nullptr) {
    // A folder that is not there holds nothing; one we may not list may
    // still hold files we can open by name.
    listing.state = errno == ENOENT || errno == ENOTDIR ? Listing::State::kMissing : Listing::State::kUnlistable;
    return listing;
  }
  if (known) listing_of_folder_.emplace(std::pair<std::uint64_t, std::uint64_t>{st.st_dev, st.st_ino}, &listing);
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
    const std::uint32_t id = listing.lower_names.Intern(Lower(name, lower_));
    if (id == listing.smallest.size()) {
      listing.smallest.push_back({std::move(name), kind, files_numbered_++});
      continue;
    }
    // Of names that differ only in letter case, the smallest stands for them.
    Spelling other{std::move(name), kind, files_numbered_++};
    if (other.name < listing.smallest[id].name) std::swap(other, listing.smallest[id]);
    listing.others.emplace(id, std::move(other));
  }
  ::closedir(d);
  listing.folder = std::make_unique<OpenFolder>(dir);
  return listing;
}

std::string_view PathLookup::Lower(std::string_view name, std::string& out) {
  // File names that are not UTF-8 are taken as Windows-1252, like file text.
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    text::ToLowerInto(out, name);
  else
    text::ToLowerInto(out, text::DecodeFileText(name));
  return out;
}

const PathLookup::Spelling* PathLookup::Match(const Listing& listing, std::string_view component, std::string& lower) {
  const auto id = listing.lower_names.Find(Lower(component, lower));
  if (!id) return nullptr;
  const Spelling& smallest = listing.smallest[*id];
  if (smallest.name != component) {
    const auto [from, to] = listing.others.equal_range(*id);
    for (auto it = from; it != to; ++it)
      if (it->second.name == component) return &it->second;
  }
  return &smallest;
}

const PathLookup::Folder* PathLookup::RecentFolder(std::string_view folder) const {
  const std::size_t count = recent_count_.load(std::memory_order_acquire);
  for (std::size_t k = 0; k < count; ++k)
    if (recent_[k].first == folder) return recent_[k].second;
  return nullptr;
}

const PathLookup::Folder& PathLookup::FolderOf(std::string_view folder) {
  // A scan asks for the same few folders again and again.
  if (const Folder* known = RecentFolder(folder)) return *known;
  auto [it, inserted] = folders_.try_emplace(std::string(folder));
  if (inserted) Locate(folder, it->second);
  // Shown to lookups without the lock only once it is complete.
  const std::size_t count = recent_count_.load(std::memory_order_relaxed);
  if (count < recent_.size()) {
    recent_[count] = {it->first, &it->second};
    recent_count_.store(count + 1, std::memory_order_release);
  }
  return it->second;
}

void PathLookup::Locate(std::string_view folder, Folder& found) {
  std::string path = CandidatePath(folder, "");
  // A folder spelled as on disk needs no listing of the folders above it;
  // otherwise its components are matched like a token's, once.
  struct stat st {};
  const bool exact = path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  const auto resolved = exact ? std::optional<Walked>(Walked{path}) : Walk(path.front() == '/' ? "/" : "", path);
  if (!resolved) {
    found.missing = true;
    return;
  }
  found.resolved = resolved->resolved;
  if (!found.resolved.empty() && found.resolved.back() != '/') found.resolved += '/';
  found.listing = &ListingOf(found.resolved);
  found.missing = found.listing->state == Listing::State::kMissing;
}

std::optional<std::string> PathLookup::FindFile(std::string_view folder, std::string_view token) {
  const auto found = Find(folder, token);
  if (!found) return std::nullopt;
  return found->Path();
}

std::optional<PathLookup::Found> PathLookup::Find(std::string_view folder, std::string_view token) {
  // Folders and listings are complete before they are shown, and never
  // change after: the usual lookup needs no lock.
  if (auto known = FindKnown(folder, token)) return *known;
  const std::lock_guard lock(mutex_);
  return FindAny(folder, token);
}

std::optional<std::optional<PathLookup::Found>> PathLookup::FindKnown(std::string_view folder,
                                                                      std::string_view token) const {
  const Folder* base = RecentFolder(folder);
  if (base == nullptr) return std::nullopt;
  if (base->missing || token.empty() || token.back() == '/' || token.back() == '\\') return std::optional<Found>();
  if (HasSeparator(token) || token == "." || token == ".." || base->listing->state != Listing::State::kListed)
    return std::nullopt;
  std::string lower;
  const Spelling* found = Match(*base->listing, token, lower);
  if (found == nullptr) return std::optional<Found>();
  return FileIn(*base->listing, *found);
}

std::optional<PathLookup::Found> PathLookup::FindAny(std::string_view folder, std::string_view token) {
  if (token.empty() || token.back() == '/' || token.back() == '\\') return std::nullopt;  // names a folder
  const Folder& base = FolderOf(folder);
  if (base.missing) return std::nullopt;
  if (!HasSeparator(token) && token != "." && token != "..") {
    // The usual case: a plain file name in a folder listed before.
    const Listing& listing = *base.listing;
    if (listing.state == Listing::State::kListed) {
      const Spelling* found = Match(listing, token, lower_);
      if (found == nullptr) return std::nullopt;
      return FileIn(listing, *found);
    }
  }
  std::string relative(token);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  // The current folder followed by an absolute path is that path.
  const bool absolute = base.resolved.empty() && relative.front() == '/';
  const auto walked = Walk(absolute ? "/" : base.resolved, relative);
  if (!walked) return std::nullopt;
  if (walked->entry != nullptr) return FileIn(*walked->listing, *walked->entry);
  return FileAt(walked->resolved);
}

std::optional<PathLookup::Found> PathLookup::FileIn(const Listing& listing, const Spelling& entry) {
  const Found found{listing.folder.get(), entry.name, entry.number};
  if (entry.kind == Kind::kFile || (entry.kind == Kind::kUnknown && IsRegularFile(found.Path()))) return found;
  return std::nullopt;
}

std::optional<PathLookup::Found> PathLookup::FileAt(const std::string& path) {
  if (path.empty() || path.back() == '/' || !IsRegularFile(path)) return std::nullopt;
  const auto [file, added] = unlisted_files_.try_emplace(path, files_numbered_);
  if (added) ++files_numbered_;
  const std::size_t slash = path.rfind('/') + 1;  // 0 when there is none
  auto& folder = unlisted_folders_[path.substr(0, slash)];
  if (!folder) folder = std::make_unique<OpenFolder>(path.substr(0, slash));
  return Found{folder.get(), std::string_view(file->first).substr(slash), file->second};
}

std::optional<PathLookup::Walked> PathLookup::Walk(std::string resolved, std::string_view relative) {
  Walked walked;
  Kind last = Kind::kFolder;
  // Where each folder this walk entered starts in resolved, while it is the
  // last: a real folder (not a link) followed by ".." is left again, so a
  // path like "s/../s/../" stays as short as the folders it visits.
  std::vector<std::size_t> entered;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t next = relative.find('/', pos);
    if (next == std::string_view::npos) next = relative.size();
    const std::string_view component = relative.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) continue;
    if (component == "." && last == Kind::kFolder) continue;
    if (component == ".." && !entered.empty()) {
      resolved.resize(entered.back());
      entered.pop_back();
      last = Kind::kFolder;
      walked.entry = nullptr;
      continue;
    }
    const std::size_t start = resolved.size();
    last = Kind::kUnknown;
    walked.entry = nullptr;
    bool real_folder = false;
    if (component == "." || component == "..") {
      resolved += component;
      last = Kind::kFolder;
    } else {
      const Listing& listing = ListingOf(resolved);
      if (listing.state == Listing::State::kMissing) return std::nullopt;
      if (listing.state == Listing::State::kUnlistable) {
        resolved += component;
      } else if (const Spelling* found = Match(listing, component, lower_)) {
        resolved += found->name;
        last = found->kind;
        walked.listing = &listing;
        walked.entry = found;
        real_folder = found->kind == Kind::kFolder;
      } else {
        return std::nullopt;
      }
    }
    if (real_folder)
      entered.push_back(start);
    else
      entered.clear();  // what came before is not undone by text alone
    if (next < relative.size()) {
      resolved += '/';
      walked.entry = nullptr;
    }
  }
  walked.resolved = std::move(resolved);
  if (relative.empty() || relative.back() == '/') return walked;  // a folder, for FolderOf
  if (walked.entry != nullptr) return walked;                     // its kind is looked at by the caller
  if (last == Kind::kUnknown && IsRegularFile(walked.resolved)) return walked;
  return std::nullopt;
}

}  // namespace kelvanor
