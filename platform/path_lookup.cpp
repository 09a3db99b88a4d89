#include "path_lookup.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "file_system.h"
#include "text.h"

namespace kelvanor {
namespace {

bool IsRegularFile(const std::string& path) { return fs::KindOf(path) == fs::Kind::kFile; }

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
  const auto identity = fs::IdentityOf(dir);
  if (identity) {
    if (const auto same = listing_of_folder_.find(*identity); same != listing_of_folder_.end())
      return *(it->second = same->second);
  }
  Listing& listing = *(it->second = listings_.emplace_back(std::make_unique<Listing>()).get());
  const fs::Listed listed = fs::ListFolder(dir, [&](std::string name, Kind kind) {
    const std::uint32_t id = listing.lower_names.Intern(Lower(name, lower_));
    if (id == listing.smallest.size()) {
      listing.smallest.push_back({std::move(name), kind, files_numbered_++});
      return;
    }
    // Of names that differ only in letter case, the smallest stands for them.
    Spelling other{std::move(name), kind, files_numbered_++};
    if (other.name < listing.smallest[id].name) std::swap(other, listing.smallest[id]);
    listing.others.emplace(id, std::move(other));
  });
  if (listed != fs::Listed::kListed) {
    listing.state = listed == fs::Listed::kMissing ? Listing::State::kMissing : Listing::State::kUnlistable;
    return listing;
  }
  if (identity) listing_of_folder_.emplace(*identity, &listing);
  listing.state = Listing::State::kListed;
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
  const bool exact = path.empty() || fs::KindOf(path) == fs::Kind::kFolder;
  const std::size_t root = fs::RootLength(path);
  const auto resolved =
      exact ? std::optional<Walked>(Walked{path}) : Walk(path.substr(0, root), std::string_view(path).substr(root));
  if (!resolved) {
    found.missing = true;
    return;
  }
  found.resolved = resolved->resolved;
  if (!found.resolved.empty() && found.resolved.back() != '/') found.resolved += '/';
  found.listing = &ListingOf(found.resolved);
  found.missing = found.listing->state == Listing::State::kMissing;
}

std::optional<std::string> PathLookup::FindFolder(std::string_view folder) {
  const std::lock_guard lock(mutex_);
  const Folder& found = FolderOf(folder);
  if (found.missing || fs::KindOf(found.resolved.empty() ? "." : found.resolved) != fs::Kind::kFolder)
    return std::nullopt;
  return found.resolved;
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
  const std::size_t root = base.resolved.empty() ? fs::RootLength(relative) : 0;
  const auto walked = root > 0 ? Walk(relative.substr(0, root), std::string_view(relative).substr(root))
                               : Walk(base.resolved, relative);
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
