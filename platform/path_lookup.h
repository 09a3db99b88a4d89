#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvanor {

/// Maps the library's Windows-style candidate paths to files on this file
/// system. "\" counts as "/"; each path component that does not exist with its
/// exact spelling is matched case-insensitively among its folder's entries.
/// Folder listings are read once and kept for the lookup's life.
class PathLookup {
 public:
  /// The readable regular file that folder + token names, or nothing. A
  /// candidate that is a folder or cannot be opened counts as absent.
  std::optional<std::string> FindFile(std::string_view folder, std::string_view token);

 private:
  struct Listing {
    bool readable = false;
    std::vector<std::string> names;                              // sorted
    std::unordered_map<std::string, std::string> by_lower_name;  // lower-cased -> smallest spelling
  };
  const Listing& ListingOf(const std::string& dir);

  std::unordered_map<std::string, Listing> listings_;
};

/// Path joining with "\" taken as "/": folder followed directly by token.
std::string CandidatePath(std::string_view folder, std::string_view token);

}  // namespace kelvanor
