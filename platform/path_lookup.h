#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "string_table.h"

namespace kelvanor {

/// Maps the library's Windows-style candidate paths to files on this file
/// system. "\" counts as "/"; each path component that does not exist with its
/// exact spelling is matched case-insensitively among its folder's entries.
/// Folder listings are read once and kept for the lookup's life.
class PathLookup {
 public:
  /// The file that folder + token names on disk, with the spelling found
  /// there, or nothing. A candidate that is a folder counts as absent;
  /// whether the file can be read is for the caller to find out.
  std::optional<std::string> FindFile(std::string_view folder, std::string_view token);

 private:
  enum class Kind : unsigned char { kFile, kFolder, kOther, kUnknown };
  struct Spelling {
    std::string name;
    Kind kind;
  };
  struct Listing {
    enum class State { kListed, kMissing, kUnlistable } state = State::kMissing;
    StringTable lower_names;                                  // every entry's name, lower-cased
    std::vector<Spelling> smallest;                           // by lower-cased name: the smallest entry of that name
    std::unordered_multimap<std::uint32_t, Spelling> others;  // by lower-cased name: any other entries
  };
  /// A folder as given, with the spelling found on disk.
  struct Folder {
    bool missing = false;
    std::string resolved;
    const Listing* listing = nullptr;
  };
  const Listing& ListingOf(const std::string& dir);
  /// The entry named component: its exact spelling, else the smallest that
  /// matches case-insensitively.
  const Spelling* Match(const Listing& listing, std::string_view component);
  const Folder& FolderOf(std::string_view folder);
  /// Walks the components of relative from the resolved folder start.
  std::optional<std::string> Walk(std::string resolved, std::string_view relative);

  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, Folder> folders_;
  std::vector<std::pair<std::string_view, const Folder*>> recent_folders_;
  /// name lower-cased into lower_.
  std::string_view Lower(std::string_view name);

  std::string lower_;
};

/// Path joining with "\" taken as "/": folder followed directly by token.
std::string CandidatePath(std::string_view folder, std::string_view token);

}  // namespace kelvanor
