#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "part_header.h"
#include "path_lookup.h"
#include "string_table.h"

namespace kelvanor {

/// Finds where reference names lead in the library, ahead of need. Names are
/// handed in while a model is still being read and resolved in that order on
/// a thread of the resolver's own, which alone uses the lookup and the part
/// files, so part files are opened while the model is parsed. What a name
/// resolves to depends only on the name and the files on disk, so when names
/// are resolved changes no result.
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

  explicit LibraryResolver(std::vector<Place> places);
  ~LibraryResolver();
  LibraryResolver(const LibraryResolver&) = delete;
  LibraryResolver& operator=(const LibraryResolver&) = delete;

  /// Queues name number id for resolving. Ids are handed in as 0, 1, 2, ...
  void Request(std::uint32_t id, std::string_view name);

  /// What name number id (requested before) leads to; waits for it.
  const Resolution& Get(std::uint32_t id);

 private:
  struct Entry {
    std::string name;
    Resolution result;
  };

  void Work();
  void Flush();
  Resolution Resolve(std::string_view name);
  const PartHeader* HeaderOf(const std::string& path, std::string_view name);
  bool CanRead(const std::string& path);

  const std::vector<Place> places_;
  std::vector<std::string> batch_;  // requested, not yet handed to the worker (caller's thread only)

  std::mutex mutex_;  // guards the four below
  std::condition_variable requested_;
  std::condition_variable resolved_;
  std::deque<Entry> entries_;  // by id; stable while the deque grows
  std::size_t done_ = 0;       // entries resolved, the first ones
  std::size_t wanted_ = 0;     // Get waits until this many are resolved
  bool stopping_ = false;

  // The worker's own.
  PathLookup lookup_;
  StringTable part_paths_;                         // part files read
  std::deque<std::optional<PartHeader>> headers_;  // by part path number; stable
  StringTable model_paths_;                        // sub-model files tried
  std::vector<bool> readable_;                     // by model path number

  std::thread worker_;  // last: started once everything above exists
};

}  // namespace kelvanor
