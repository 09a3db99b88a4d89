#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "part_header.h"

namespace kelvanor {

/// Finds where reference names lead in the library, ahead of need. Names are
/// handed in while a model is still being read and resolved on threads of
/// the resolver's own, so part files are opened while the model is parsed.
/// Each thread has its own lookup and part files, and names that differ only
/// in letter case go to the same thread, so a part file is read once. What a
/// name resolves to depends only on the name and the files on disk, so when
/// and where names are resolved changes no result.
class LibraryResolver {
 public:
  /// A folder where references are looked for, in order of precedence.
  struct Place {
    std::string folder;  ///< ends in "/", or is empty for the current folder
    bool sub_model;      ///< files here are models to read, not parts to count
  };
  struct Resolution {
    enum class Kind { kNowhere, kSubModelFile, kPart } kind = Kind::kNowhere;
    std::string path;                    ///< a sub-model file found, spelled as on disk
    const PartHeader* header = nullptr;  ///< a part file's header
  };

  /// lanes: the threads that resolve names; by default one for every core
  /// but the caller's, at least one and at most four.
  explicit LibraryResolver(std::vector<Place> places, std::size_t lanes = DefaultLanes());
  static std::size_t DefaultLanes();
  ~LibraryResolver();
  LibraryResolver(const LibraryResolver&) = delete;
  LibraryResolver& operator=(const LibraryResolver&) = delete;

  /// Queues name number id for resolving. Ids are handed in as 0, 1, 2, ...
  void Request(std::uint32_t id, std::string_view name);

  /// What name number id (requested before) leads to; waits for it.
  const Resolution& Get(std::uint32_t id);

 private:
  class Lane;

  const std::vector<Place> places_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> where_;  // by id: lane, and place in it
};

}  // namespace kelvanor
