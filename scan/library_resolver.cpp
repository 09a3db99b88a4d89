#include "library_resolver.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "line_reader.h"
#include "path_lookup.h"

namespace kelvanor {
namespace {

// Names are handed to a lane in batches: one lock for many names.
constexpr std::size_t kBatchSize = 64;

// The lane of a name: the same for every letter case of it.
std::size_t LaneOf(std::string_view name, std::size_t lanes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : name) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    h = (h ^ static_cast<unsigned char>(lower)) * 1099511628211ULL;
  }
  return static_cast<std::size_t>(h % lanes);
}

}  // namespace

/// One thread resolving its share of the names, in the order handed in,
/// with a lookup and part files of its own.
class LibraryResolver::Lane {
 public:
  explicit Lane(const std::vector<Place>& places) : places_(places) {}

  ~Lane() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    requested_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  /// Queues a name; returns its place in this lane.
  std::uint32_t Request(std::string_view name) {
    batch_.emplace_back(name);
    if (batch_.size() >= kBatchSize) Flush();
    return requested_count_++;
  }

  /// Hands the names queued so far to the worker.
  void Flush() {
    if (batch_.empty()) return;
    {
      const std::lock_guard lock(mutex_);
      for (std::string& name : batch_) entries_.push_back({std::move(name), {}});
    }
    batch_.clear();
    if (!worker_.joinable()) {
      try {
        worker_ = std::thread(&Lane::Work, this);
      } catch (const std::system_error&) {
        // No thread to spare: Get resolves the names itself.
      }
    }
    requested_.notify_one();
  }

  const Resolution& Get(std::uint32_t k) {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
      for (; done_ <= k; ++done_) entries_[done_].result = Resolve(entries_[done_].name);
    } else if (done_ <= k) {
      // Woken for every name, the caller would take turns with the worker
      // name by name; it waits for a batch instead.
      wanted_ = std::min<std::size_t>(k + kBatchSize, entries_.size());
      resolved_.wait(lock, [&] { return done_ >= wanted_; });
    }
    return entries_[k].result;
  }

 private:
  struct Entry {
    std::string name;
    Resolution result;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      requested_.wait(lock, [this] { return stopping_ || done_ < entries_.size(); });
      if (stopping_) return;
      // Entries do not move, and nobody else touches one before it is done.
      Entry& entry = entries_[done_];
      lock.unlock();
      entry.result = Resolve(entry.name);
      lock.lock();
      if (++done_ == wanted_) resolved_.notify_one();
    }
  }

  Resolution Resolve(std::string_view name) {
    // A candidate that cannot be read counts as absent, like one not there.
    for (const Place& place : places_) {
      const auto found = lookup_.Find(place.folder, name);
      if (!found) continue;
      if (place.sub_model) {
        if (CanRead(*found)) return {Resolution::Kind::kSubModelFile, found->Path(), nullptr};
      } else if (const PartHeader* header = HeaderOf(*found, name)) {
        return {Resolution::Kind::kPart, {}, header};
      }
    }
    return {};
  }

  // Each part file is opened once, however many names lead to it.
  const PartHeader* HeaderOf(const PathLookup::Found& file, std::string_view name) {
    if (header_of_file_.size() <= file.number) header_of_file_.resize(file.number + 1, kUnread);
    std::uint32_t& header = header_of_file_[file.number];
    if (header == kUnread) {
      LineReader reader(*file.folder, file.name, kPartHeaderReadSize);
      header = static_cast<std::uint32_t>(headers_.size());
      headers_.push_back(ReadPartHeader(reader, name));
    }
    return headers_[header] ? &*headers_[header] : nullptr;
  }

  bool CanRead(const PathLookup::Found& file) {
    if (readable_.size() <= file.number) readable_.resize(file.number + 1, kUnread);
    std::uint32_t& readable = readable_[file.number];
    if (readable == kUnread) readable = LineReader(*file.folder, file.name, 16).IsOpen() ? 1 : 0;
    return readable == 1;
  }

  static constexpr std::uint32_t kUnread = ~std::uint32_t{0};

  const std::vector<Place>& places_;
  std::vector<std::string> batch_;  // queued, not yet handed to the worker (caller's thread only)
  std::uint32_t requested_count_ = 0;

  std::mutex mutex_;  // guards the five below
  std::condition_variable requested_;
  std::condition_variable resolved_;
  std::deque<Entry> entries_;  // stable while the deque grows
  std::size_t done_ = 0;       // entries resolved, the first ones
  std::size_t wanted_ = 0;     // Get waits until this many are resolved
  bool stopping_ = false;

  // The worker's own.
  PathLookup lookup_;
  std::deque<std::optional<PartHeader>> headers_;  // stable
  std::vector<std::uint32_t> header_of_file_;      // by file number: place in headers_, or kUnread
  std::vector<std::uint32_t> readable_;            // by file number: 1, 0, or kUnread

  std::thread worker_;  // last: started once everything above exists
};

std::size_t LibraryResolver::DefaultLanes() {
  // The caller's thread reads the models: the other cores read part files.
  // More lanes than cores would only take turns with the model's reading.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

LibraryResolver::LibraryResolver(std::vector<Place> places, std::size_t lanes) : places_(std::move(places)) {
  for (std::size_t k = 0; k < std::max<std::size_t>(lanes, 1); ++k) lanes_.push_back(std::make_unique<Lane>(places_));
}

LibraryResolver::~LibraryResolver() = default;

void LibraryResolver::Request(std::uint32_t id, std::string_view name) {
  (void)id;  // ids are consecutive: an id's place in where_ is the id
  const std::size_t lane = LaneOf(name, lanes_.size());
  where_.emplace_back(static_cast<std::uint32_t>(lane), lanes_[lane]->Request(name));
}

const LibraryResolver::Resolution& LibraryResolver::Get(std::uint32_t id) {
  for (const auto& lane : lanes_) lane->Flush();
  const auto [lane, k] = where_[id];
  return lanes_[lane]->Get(k);
}

}  // namespace kelvanor
