#include "library_resolver.h"

#include <algorithm>
#include <system_error>

#include "line_reader.h"

namespace kelvanor {
namespace {

// Names are handed to the worker in batches: one lock for many names.
constexpr std::size_t kBatchSize = 64;

}  // namespace

LibraryResolver::LibraryResolver(std::vector<Place> places) : places_(std::move(places)) {}

LibraryResolver::~LibraryResolver() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  requested_.notify_all();
  if (worker_.joinable()) worker_.join();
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
    for (std::string& name : batch_) entries_.push_back({std::move(name), {}});
  }
  batch_.clear();
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread(&LibraryResolver::Work, this);
    } catch (const std::system_error&) {
      // No second thread: Get resolves the names itself.
    }
  }
  requested_.notify_one();
}

const LibraryResolver::Resolution& LibraryResolver::Get(std::uint32_t id) {
  Flush();
  std::unique_lock lock(mutex_);
  if (!worker_.joinable()) {
    while (done_ <= id) {
      entries_[done_].result = Resolve(entries_[done_].name);
      ++done_;
    }
  }
  if (done_ <= id) {
    // Woken for every name, this thread would take turns with the worker
    // name by name; it waits for a batch instead.
    wanted_ = std::min<std::size_t>(id + kBatchSize, entries_.size());
    resolved_.wait(lock, [&] { return done_ >= wanted_; });
  }
  return entries_[id].result;
}

void LibraryResolver::Work() {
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

LibraryResolver::Resolution LibraryResolver::Resolve(std::string_view name) {
  // A candidate that cannot be read counts as absent, like one not there.
  for (const Place& place : places_) {
    auto path = lookup_.FindFile(place.folder, name);
    if (!path) continue;
    if (place.sub_model) {
      if (CanRead(*path)) return {Resolution::Kind::kSubModelFile, std::move(*path), nullptr};
    } else if (const PartHeader* header = HeaderOf(*path, name)) {
      return {Resolution::Kind::kPart, {}, header};
    }
  }
  return {};
}

// Each part file is opened once, however many names lead to it.
const PartHeader* LibraryResolver::HeaderOf(const std::string& path, std::string_view name) {
  const std::uint32_t id = part_paths_.Intern(path);
  if (id == headers_.size()) headers_.push_back(ReadPartHeader(path, name));
  return headers_[id] ? &*headers_[id] : nullptr;
}

bool LibraryResolver::CanRead(const std::string& path) {
  const std::uint32_t id = model_paths_.Intern(path);
  if (id == readable_.size()) readable_.push_back(LineReader(path, 16).IsOpen());
  return readable_[id];
}

}  // namespace kelvanor
