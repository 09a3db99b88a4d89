#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "part_header.h"
#include "path_lookup.h"

namespace kelvanor {

/// Finds where reference names lead in the library, ahead of need. Names are
/// handed in while a model is still being read and resolved on threads of
/// the resolver's own, so part files are opened while the model is parsed;
/// a caller that needs a name not resolved yet resolves queued names itself
/// meanwhile. What a name resolves to depends only on the name and the files
/// on disk, so when and where names are resolved changes no result.
class LibraryResolver {
 public:
  /// A folder where references are looked for, in order of precedence.
  struct Place {
    std::string folder;  ///< ends in "/", or is empty for the current folder
    bool sub_model;      ///< files here are models to read, not parts to count
  };
  struct Resolution {
    enum class Kind { kNowhere, kSubModelFile, kPart } kind = Kind::kNowhere;
    const std::string* path = nullptr;   ///< a sub-model file found, spelled as on disk
    const PartHeader* header = nullptr;  ///< a part file's header
  };

  /// threads: how many resolve names besides the caller; by default one for
  /// every core but the caller's, at least one and at most four.
  explicit LibraryResolver(std::vector<Place> places, std::size_t threads = DefaultThreads());
  ~LibraryResolver();
  LibraryResolver(const LibraryResolver&) = delete;
  LibraryResolver& operator=(const LibraryResolver&) = delete;

  static std::size_t DefaultThreads();

  /// Queues name number id for resolving. Ids are handed in as 0, 1, 2, ...
  /// The name's text must stay where it is while the resolver lives.
  void Request(std::uint32_t id, std::string_view name);

  /// What name number id (requested before) leads to. Throws
  /// std::bad_alloc when memory ran out while names were resolved.
  const Resolution& Get(std::uint32_t id);

 private:
  struct Entry {
    std::string_view name;
    Resolution result;
    std::atomic<bool> done{false};  ///< set once result is
  };
  /// A part file's header, by the file's lookup number: read by one thread,
  /// which the others that need it meanwhile wait for.
  struct FileHeader {
    enum State : unsigned char { kUnread, kReading, kRead };
    std::atomic<unsigned char> state{kUnread};
    std::optional<PartHeader> header;  ///< once state is kRead
  };
  /// File headers in blocks that never move, so that threads reach them
  /// without a lock: room for 16 million files, far beyond any library.
  static constexpr std::size_t kBlockSize = 4096;
  static constexpr std::size_t kBlockCount = 4096;
  using HeaderBlock = std::array<FileHeader, kBlockSize>;

  void Flush();
  void Work();
  /// Resolves the next few entries nobody has started; the lock is held on
  /// entry and on return, not while resolving.
  void ResolveNext(std::unique_lock<std::mutex>& lock);
  Resolution Resolve(std::string_view name);
  const PartHeader* HeaderOf(const PathLookup::Found& file, std::string_view name);
  /// The header's place for the file number, or nullptr past the blocks.
  FileHeader* HeaderSlot(std::uint32_t number);
  bool CanRead(const PathLookup::Found& file);
  /// The file's path, kept for the resolver's life.
  const std::string& ModelPath(const PathLookup::Found& file);

  const std::vector<Place> places_;
  const std::size_t thread_count_;
  std::vector<std::string_view> batch_;  // requested, not yet queued (caller's thread only)

  std::mutex mutex_;  // guards the queue: the six below
  std::condition_variable requested_;
  std::condition_variable resolved_;
  std::deque<Entry> entries_;  // by id; stable while the deque grows
  std::size_t next_ = 0;       // the first entry nobody has started
  std::size_t waited_for_;     // the entry Get waits for, if any
  bool stopping_ = false;
  std::atomic<bool> out_of_memory_{false};  // a resolving thread ran out

  PathLookup lookup_;  // safe to share
  std::array<std::atomic<HeaderBlock*>, kBlockCount> header_blocks_{};
  std::mutex files_mutex_;  // guards the four below
  std::vector<std::unique_ptr<HeaderBlock>> owned_blocks_;
  std::unordered_map<std::uint32_t, bool> readable_;  // sub-model files tried, by lookup number
  std::deque<std::string> model_paths_;               // sub-model files found; stable
  std::deque<PartHeader> overflow_headers_;           // headers of files past the blocks; stable

  std::vector<std::thread> threads_;  // last: started once everything above exists
};

}  // namespace kelvanor
