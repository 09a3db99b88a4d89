#include "library_resolver.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "line_reader.h"

namespace kelvanor {
namespace {

// Names are queued, and taken to be resolved, in batches: one lock for many
// names, which the threads would otherwise take turns at.
constexpr std::size_t kBatchSize = 64;
constexpr std::size_t kClaimSize = 8;
constexpr std::size_t kNobody = ~std::size_t{0};

}  // namespace

std::size_t LibraryResolver::DefaultThreads() {
  // The caller's thread reads the models: the other cores read part files.
  // More threads than cores would only take turns with the model's reading.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

LibraryResolver::LibraryResolver(const StringTable& names, std::vector<Place> places, HeaderKeywords keywords,
                                 std::size_t threads)
    : names_(names), places_(std::move(places)), keywords_(keywords), thread_count_(threads), waited_for_(kNobody) {}

LibraryResolver::~LibraryResolver() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  requested_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LibraryResolver::Request(std::uint32_t id) {
  (void)id;  // ids are consecutive: an entry's place in the queue is its id
  if (++requested_count_ - entries_.size() >= kBatchSize) Flush();
}

void LibraryResolver::Flush() {
  if (requested_count_ == entries_.size()) return;
  {
    const std::lock_guard lock(mutex_);
    while (entries_.size() < requested_count_) entries_.emplace_back(kPending);
  }
  if (threads_.empty()) {
    try {
      for (std::size_t k = 0; k < thread_count_; ++k) threads_.emplace_back(&LibraryResolver::Work, this);
    } catch (const std::system_error&) {
      // Fewer threads, or none: Get resolves what they leave.
    }
  }
  requested_.notify_all();
}

LibraryResolver::Resolution LibraryResolver::Get(std::uint32_t id) {
  Flush();
  // Only this thread adds entries, so it may look at one without the lock.
  const std::atomic<Packed>& entry = entries_[id];
  Packed packed = entry.load(std::memory_order_acquire);
  if (packed == kPending) {
    std::unique_lock lock(mutex_);
    while ((packed = entry.load(std::memory_order_acquire)) == kPending) {
      // Rather than wait, resolve the next name nobody has started.
      if (next_ < entries_.size()) {
        ResolveNext(lock);
        continue;
      }
      waited_for_ = id;
      resolved_.wait(lock, [&] { return entry.load(std::memory_order_acquire) != kPending; });
      waited_for_ = kNobody;
    }
  }
  if (out_of_memory_.load(std::memory_order_relaxed)) throw std::bad_alloc();
  return Unpack(packed);
}

LibraryResolver::Resolution LibraryResolver::Unpack(Packed packed) {
  const std::size_t index = packed & ((Packed{1} << kLeadShift) - 1);
  switch (static_cast<Lead>(packed >> kLeadShift)) {
    case kNowhere:
      break;
    case kSubModelFile: {
      const std::lock_guard lock(files_mutex_);
      return {Resolution::Kind::kSubModelFile, &model_files_[index], nullptr};
    }
    case kPartSlot:
      return {Resolution::Kind::kPart, nullptr, &*HeaderSlot(static_cast<std::uint32_t>(index))->header};
    case kPartOverflow: {
      const std::lock_guard lock(files_mutex_);
      return {Resolution::Kind::kPart, nullptr, &overflow_headers_[index]};
    }
  }
  return {};
}

void LibraryResolver::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    requested_.wait(lock, [this] { return stopping_ || next_ < entries_.size(); });
    if (stopping_) return;
    ResolveNext(lock);
  }
}

void LibraryResolver::ResolveNext(std::unique_lock<std::mutex>& lock) {
  const std::size_t first = next_;
  const std::size_t count = std::min(kClaimSize, entries_.size() - first);
  next_ += count;
  // Entries do not move, and nobody else touches one that is started.
  std::atomic<Packed>* claimed[kClaimSize];
  for (std::size_t k = 0; k < count; ++k) claimed[k] = &entries_[first + k];
  lock.unlock();
  for (std::size_t k = 0; k < count; ++k) {
    Packed packed = Pack(kNowhere, 0);
    try {
      packed = Resolve(names_.Text(static_cast<std::uint32_t>(first + k)));
    } catch (const std::bad_alloc&) {
      // Not on the caller's thread: Get passes it on there.
      out_of_memory_.store(true, std::memory_order_relaxed);
    }
    claimed[k]->store(packed, std::memory_order_release);
  }
  lock.lock();
  if (waited_for_ != kNobody && waited_for_ - first < count) resolved_.notify_all();
}

LibraryResolver::Packed LibraryResolver::Resolve(std::string_view name) {
  // A candidate that cannot be read counts as absent, like one not there.
  for (const Place& place : places_) {
    FileTree& tree = *place.where.tree;
    const auto found = tree.Find(place.where.folder, name);
    if (!found) continue;
    if (place.sub_model) {
      if (CanRead(tree, *found)) return Pack(kSubModelFile, KeepModelFile(tree, *found));
    } else if (Packed packed; HasHeader(tree, *found, name, packed)) {
      return packed;
    }
  }
  return Pack(kNowhere, 0);
}

// Each part file is opened once, however many names lead to it; a thread
// that needs one another is reading waits for it.
bool LibraryResolver::HasHeader(FileTree& tree, const FileTree::File& file, std::string_view name, Packed& packed) {
  FileHeader* slot = HeaderSlot(file.number);
  if (slot == nullptr) {  // more files than the blocks hold: kept elsewhere
    const std::lock_guard lock(files_mutex_);
    const auto reader = tree.Open(file, kPartHeaderReadSize);
    std::optional<PartHeader> header = ReadPartHeader(*reader, name, keywords_);
    if (!header) return false;
    overflow_headers_.push_back(std::move(*header));
    packed = Pack(kPartOverflow, overflow_headers_.size() - 1);
    return true;
  }
  unsigned char state = FileHeader::kUnread;
  if (slot->state.compare_exchange_strong(state, FileHeader::kReading, std::memory_order_acquire)) {
    // Those waiting for it are let go even when memory runs out.
    struct Done {
      LibraryResolver& resolver;
      FileHeader* slot;
      ~Done() {
        slot->state.store(FileHeader::kRead, std::memory_order_release);
        // Taken and let go, so that no waiter misses the news between its
        // look at the state and its wait.
        { const std::lock_guard lock(resolver.header_wait_mutex_); }
        resolver.header_read_.notify_all();
      }
    } done{*this, slot};
    const auto reader = tree.Open(file, kPartHeaderReadSize);
    slot->header = ReadPartHeader(*reader, name, keywords_);
  } else {
    // Rare: two threads need the same file at once. (A condition variable
    // rather than the atomic's own wait, which misses wake-ups in some
    // standard libraries without a futex.)
    std::unique_lock lock(header_wait_mutex_);
    header_read_.wait(lock, [&] { return slot->state.load(std::memory_order_acquire) == FileHeader::kRead; });
  }
  packed = Pack(kPartSlot, file.number);
  return slot->header.has_value();
}

LibraryResolver::FileHeader* LibraryResolver::HeaderSlot(std::uint32_t number) {
  const std::size_t index = number / kBlockSize;
  if (index >= header_blocks_.size()) return nullptr;
  HeaderBlock* block = header_blocks_[index].load(std::memory_order_acquire);
  if (block == nullptr) {
    const std::lock_guard lock(files_mutex_);
    block = header_blocks_[index].load(std::memory_order_relaxed);
    if (block == nullptr) {
      block = owned_blocks_.emplace_back(std::make_unique<HeaderBlock>()).get();
      header_blocks_[index].store(block, std::memory_order_release);
    }
  }
  return &(*block)[number % kBlockSize];
}

std::size_t LibraryResolver::KeepModelFile(FileTree& tree, const FileTree::File& file) {
  std::string path = tree.Path(file);
  const std::lock_guard lock(files_mutex_);
  model_files_.push_back({std::move(path), &tree, file});
  return model_files_.size() - 1;
}

// Sub-model files are few: they are tried with the lock held.
bool LibraryResolver::CanRead(FileTree& tree, const FileTree::File& file) {
  const std::lock_guard lock(files_mutex_);
  const auto [it, added] = readable_.try_emplace(file.number, false);
  if (added) it->second = tree.Open(file, 16)->IsOpen();
  return it->second;
}

}  // namespace kelvanor
