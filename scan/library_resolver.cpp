#include "library_resolver.h"

#include <algorithm>
#include <system_error>

#include "line_reader.h"

namespace kelvanor {
namespace {

// Names are queued in batches: one lock for many names.
constexpr std::size_t kBatchSize = 64;
constexpr std::size_t kNobody = ~std::size_t{0};

}  // namespace

std::size_t LibraryResolver::DefaultThreads() {
  // The caller's thread reads the models: the other cores read part files.
  // More threads than cores would only take turns with the model's reading.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

LibraryResolver::LibraryResolver(std::vector<Place> places, std::size_t threads)
    : places_(std::move(places)), thread_count_(threads), waited_for_(kNobody) {}

LibraryResolver::~LibraryResolver() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  requested_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LibraryResolver::Request(std::uint32_t id, std::string_view name) {
  (void)id;  // ids are consecutive: an entry's place in the queue is its id
  batch_.emplace_back(name);
  if (batch_.size() >= kBatchSize) Flush();
}

void LibraryResolver::Flush() {
  if (batch_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    for (const std::string_view name : batch_) entries_.push_back({name, {}, false});
  }
  batch_.clear();
  if (threads_.empty()) {
    try {
      for (std::size_t k = 0; k < thread_count_; ++k) threads_.emplace_back(&LibraryResolver::Work, this);
    } catch (const std::system_error&) {
      // Fewer threads, or none: Get resolves what they leave.
    }
  }
  requested_.notify_all();
}

const LibraryResolver::Resolution& LibraryResolver::Get(std::uint32_t id) {
  Flush();
  std::unique_lock lock(mutex_);
  while (!entries_[id].done) {
    // Rather than wait, resolve the next name nobody has started.
    if (next_ < entries_.size()) {
      ResolveNext(lock);
      continue;
    }
    waited_for_ = id;
    resolved_.wait(lock, [&] { return entries_[id].done; });
    waited_for_ = kNobody;
  }
  return entries_[id].result;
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
  const std::size_t k = next_++;
  // Entries do not move, and nobody else touches one that is started.
  Entry& entry = entries_[k];
  lock.unlock();
  Resolution result = Resolve(entry.name);
  lock.lock();
  entry.result = std::move(result);
  entry.done = true;
  if (k == waited_for_) resolved_.notify_all();
}

LibraryResolver::Resolution LibraryResolver::Resolve(std::string_view name) {
  // A candidate that cannot be read counts as absent, like one not there.
  for (const Place& place : places_) {
    const auto found = lookup_.Find(place.folder, name);
    if (!found) continue;
    if (place.sub_model) {
      if (CanRead(*found)) return {Resolution::Kind::kSubModelFile, &ModelPath(*found), nullptr};
    } else if (const PartHeader* header = HeaderOf(*found, name)) {
      return {Resolution::Kind::kPart, {}, header};
    }
  }
  return {};
}

// Each part file is opened once, however many names lead to it; a thread
// that needs one another is reading waits for it.
const PartHeader* LibraryResolver::HeaderOf(const PathLookup::Found& file, std::string_view name) {
  std::unique_lock lock(files_mutex_);
  if (files_.size() <= file.number) files_.resize(file.number + 1);
  file_read_.wait(lock, [&] { return files_[file.number].header != FileState::Header::kReading; });
  if (files_[file.number].header == FileState::Header::kUnread) {
    files_[file.number].header = FileState::Header::kReading;
    lock.unlock();
    LineReader reader(*file.folder, file.name, kPartHeaderReadSize);
    std::optional<PartHeader> header = ReadPartHeader(reader, name);
    lock.lock();
    FileState& state = files_[file.number];
    state.header_index = static_cast<std::uint32_t>(headers_.size());
    headers_.push_back(std::move(header));
    state.header = FileState::Header::kRead;
    file_read_.notify_all();
  }
  const auto& header = headers_[files_[file.number].header_index];
  return header ? &*header : nullptr;
}

const std::string& LibraryResolver::ModelPath(const PathLookup::Found& file) {
  const std::lock_guard lock(files_mutex_);
  return model_paths_.emplace_back(file.Path());
}

// Sub-model files are few: they are tried with the lock held.
bool LibraryResolver::CanRead(const PathLookup::Found& file) {
  const std::lock_guard lock(files_mutex_);
  if (files_.size() <= file.number) files_.resize(file.number + 1);
  signed char& readable = files_[file.number].readable;
  if (readable < 0) readable = LineReader(*file.folder, file.name, 16).IsOpen() ? 1 : 0;
  return readable == 1;
}

}  // namespace kelvanor
