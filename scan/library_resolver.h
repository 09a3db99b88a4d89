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

#include "file_tree.h"
#include "part_header.h"
#include "string_table.h"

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
    TreeFolder where;
    bool sub_model;  ///< files here are models to read, not parts to count
  };
  /// A sub-model file found.
  struct SubModelFile {
    std::string path;  ///< spelled as found
    FileTree* tree;    ///< where to open it
    FileTree::File file;
  };
  struct Resolution {
    enum class Kind { kNowhere, kSubModelFile, kPart } kind = Kind::kNowhere;
    const SubModelFile* model = nullptr;  ///< a sub-model file found
    const PartHeader* header = nullptr;   ///< a part file's header
  };

  /// names: where the names to resolve are, by number; it must outlive the
  /// resolver. threads: how many resolve names besides the caller; by
  /// default one for every core but the caller's, at least one and at most
  /// four.
  /// keywords: what part headers are read for besides description and BFC.
  LibraryResolver(const StringTable& names, std::vector<Place> places, HeaderKeywords keywords = HeaderKeywords::kSkip,
                  std::size_t threads = DefaultThreads());
  ~LibraryResolver();
  LibraryResolver(const LibraryResolver&) = delete;
  LibraryResolver& operator=(const LibraryResolver&) = delete;

  static std::size_t DefaultThreads();

  /// Queues the next name of the table for resolving: ids are handed in as
  /// 0, 1, 2, ... once each is in the table.
  void Request(std::uint32_t id);

  /// What name number id (requested before) leads to. Throws
  /// std::bad_alloc when memory ran out while names were resolved.
  Resolution Get(std::uint32_t id);

 private:
  /// A name's resolution in 4 bytes, for models of millions of names: what
  /// it leads to in the top two bits, which one below them.
  using Packed = std::uint32_t;
  static constexpr Packed kPending = ~Packed{0};
  enum Lead : Packed { kNowhere, kSubModelFile, kPartSlot, kPartOverflow };
  static constexpr int kLeadShift = 30;
  static Packed Pack(Lead lead, std::size_t index) { return lead << kLeadShift | static_cast<Packed>(index); }
  Resolution Unpack(Packed packed);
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
  Packed Resolve(std::string_view name);
  /// Whether the part file has a header, once read.
  bool HasHeader(FileTree& tree, const FileTree::File& file, std::string_view name, Packed& packed);
  /// The header's place for the file number, or nullptr past the blocks.
  FileHeader* HeaderSlot(std::uint32_t number);
  bool CanRead(FileTree& tree, const FileTree::File& file);
  /// The file, kept for the resolver's life, by number.
  std::size_t KeepModelFile(FileTree& tree, const FileTree::File& file);

  const StringTable& names_;
  const std::vector<Place> places_;
  const HeaderKeywords keywords_;
  const std::size_t thread_count_;
  std::size_t requested_count_ = 0;  // requested, queued or not (caller's thread only)

  std::mutex mutex_;  // guards the queue: the six below
  std::condition_variable requested_;
  std::condition_variable resolved_;
  std::deque<std::atomic<Packed>> entries_;  // by id; stable while the deque grows
  std::size_t next_ = 0;                     // the first entry nobody has started
  std::mutex header_wait_mutex_;             // for header_read_
  std::condition_variable header_read_;      // a part file's header was read
  std::size_t waited_for_;                   // the entry Get waits for, if any
  bool stopping_ = false;
  std::atomic<bool> out_of_memory_{false};  // a resolving thread ran out

  std::array<std::atomic<HeaderBlock*>, kBlockCount> header_blocks_{};
  std::mutex files_mutex_;  // guards the four below
  std::vector<std::unique_ptr<HeaderBlock>> owned_blocks_;
  std::unordered_map<std::uint32_t, bool> readable_;  // sub-model files tried, by lookup number
  std::deque<SubModelFile> model_files_;              // sub-model files found; stable
  std::deque<PartHeader> overflow_headers_;           // headers of files past the blocks; stable

  std::vector<std::thread> threads_;  // last: started once everything above exists
};

}  // namespace kelvanor
