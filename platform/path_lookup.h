#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file_system.h"
#include "open_folder.h"
#include "string_table.h"

namespace kelvanor {

/// Maps the library's Windows-style candidate paths to files on this file
/// system. "\" counts as "/"; each path component that does not exist with its
/// exact spelling is matched case-insensitively among its folder's entries.
/// Folder listings are read once and kept for the lookup's life.
class PathLookup {
 public:
  /// Files are numbered from first_number up.
  explicit PathLookup(std::uint32_t first_number = 0) : files_numbered_(first_number) {}

  /// A file found: where it is, and a number that every name leading to it
  /// finds, so that callers can keep what they learn of it by number. What
  /// it points to lives as long as the lookup.
  struct Found {
    const OpenFolder* folder;  ///< the folder holding it, held open
    std::string_view name;     ///< its name there, as on disk
    std::uint32_t number;      ///< 0, 1, 2, ... in the order files are first seen

    std::string Path() const { return folder->path() + std::string(name); }
  };

  /// The file that folder + token names on disk, or nothing. A candidate
  /// that is a folder counts as absent; whether the file can be read is for
  /// the caller to find out. Threads may look up at once: lookups of plain
  /// names in folders listed before run side by side without a lock, a
  /// folder is listed by one.
  std::optional<Found> Find(std::string_view folder, std::string_view token);

  /// Where folder is on disk (matched as a token's folders are), spelled as
  /// there and ending in "/", or nothing when it is not there.
  std::optional<std::string> FindFolder(std::string_view folder);

  /// The same file's path, spelled as found on disk.
  std::optional<std::string> FindFile(std::string_view folder, std::string_view token);

 private:
  using Kind = fs::Kind;
  struct Spelling {
    std::string name;
    Kind kind;
    std::uint32_t number;  // the file's, when it is one
  };
  struct Listing {
    enum class State { kListed, kMissing, kUnlistable } state = State::kMissing;
    StringTable lower_names;                                  // every entry's name, lower-cased
    std::vector<Spelling> smallest;                           // by lower-cased name: the smallest entry of that name
    std::unordered_multimap<std::uint32_t, Spelling> others;  // by lower-cased name: any other entries
    std::unique_ptr<OpenFolder> folder;                       // when listed
  };
  /// A folder as given, with the spelling found on disk.
  struct Folder {
    bool missing = false;
    std::string resolved;
    const Listing* listing = nullptr;
  };
  const Listing& ListingOf(const std::string& dir);
  /// The entry named component: its exact spelling, else the smallest that
  /// matches case-insensitively. lower is room for the lower-cased name.
  static const Spelling* Match(const Listing& listing, std::string_view component, std::string& lower);
  /// Find's answer when nothing needs to be listed or remembered for it (a
  /// plain name in a folder looked at before), else nothing.
  std::optional<std::optional<Found>> FindKnown(std::string_view folder, std::string_view token) const;
  std::optional<Found> FindAny(std::string_view folder, std::string_view token);
  const Folder& FolderOf(std::string_view folder);
  /// Finds where folder is on disk and lists it.
  void Locate(std::string_view folder, Folder& found);
  /// A path followed component by component; for a file in a folder that
  /// could be listed, the entry that matched last.
  struct Walked {
    std::string resolved;
    const Listing* listing = nullptr;
    const Spelling* entry = nullptr;
  };
  /// Walks the components of relative from the resolved folder start.
  std::optional<Walked> Walk(std::string resolved, std::string_view relative);
  /// A listing's entry, when it is a file.
  static std::optional<Found> FileIn(const Listing& listing, const Spelling& entry);
  /// A file in a folder that could not be listed, when it is a file.
  std::optional<Found> FileAt(const std::string& path);

  std::deque<std::unique_ptr<Listing>> listings_;
  std::unordered_map<std::string, Listing*> listing_of_path_;
  std::map<fs::Identity, Listing*> listing_of_folder_;  // by the folder's identity
  std::unordered_map<std::string, Folder> folders_;
  /// Folders found lately, for lookups without the lock: the first
  /// recent_count_ are complete and stay as they are.
  std::array<std::pair<std::string_view, const Folder*>, 64> recent_{};  // room for every place a name is looked for
  std::atomic<std::size_t> recent_count_{0};
  const Folder* RecentFolder(std::string_view folder) const;
  std::uint32_t files_numbered_;
  std::unordered_map<std::string, std::uint32_t> unlisted_files_;                  // by path: number
  std::unordered_map<std::string, std::unique_ptr<OpenFolder>> unlisted_folders_;  // by path
  /// name lower-cased into out.
  static std::string_view Lower(std::string_view name, std::string& out);

  std::mutex mutex_;   // held to add to what is above, and to use lower_
  std::string lower_;  // room for names lower-cased while adding
};

/// Path joining with "\" taken as "/": folder followed directly by token.
std::string CandidatePath(std::string_view folder, std::string_view token);

}  // namespace kelvanor
