#include "model_scan.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "file_system.h"
#include "text.h"
#include "thread_priority.h"

namespace kelvanor {
namespace {

// Embedded files are named case-insensitively, with either separator.
std::string EmbeddedKey(std::string_view name) {
  std::string key = text::ToLower(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

}  // namespace

namespace {

// Counts a large file's references by name and colour on a thread of its
// own while the file is still being read: the reading thread is then left
// with what the count had not got to.
class CountAlong final : public ReadAlong {
 public:
  explicit CountAlong(std::vector<std::uint32_t>& use_of_token) : count_(use_of_token) {}
  ~CountAlong() override { Stop(); }

  void Read(const ModelSection& section, std::size_t count, std::size_t tokens) override {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_) return;
      references_ = section.references.data();
      colours_ = section.colours.data();
      read_ = count;
      tokens_ = tokens;
      if (!thread_.joinable()) {
        count_.Reserve(std::min(section.references.capacity(), std::max<std::size_t>(tokens, 1 << 16)),
                       std::min(section.references.capacity() / 2, std::max<std::size_t>(tokens, 1 << 16)));
        try {
          thread_ = std::thread(&CountAlong::Work, this);
        } catch (const std::system_error&) {
          stopped_ = true;  // no thread: counted after the reading
        }
      }
    }
    ready_.notify_one();
  }

  void Stop() override {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
    count_.Discard();
  }

  /// Once the section is read whole: the thread may count all of it while
  /// the reading thread does other work. False when nothing is counted
  /// along.
  bool ReadWhole(const ModelSection& section, std::size_t tokens) {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_ || !thread_.joinable()) return false;
      read_ = section.references.size();
      tokens_ = tokens;
    }
    ready_.notify_one();
    return true;
  }

  /// Once the section is read whole: its uses, the rest counted here. False,
  /// having done nothing, when nothing was counted along.
  bool Finish(const ModelSection& section, std::size_t tokens, std::vector<NameUse>& uses,
              std::vector<ColourId>& colours) {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_ || !thread_.joinable()) return false;
      finishing_ = true;
    }
    ready_.notify_one();
    thread_.join();
    if (failed_) throw std::bad_alloc();
    count_.Add(section.references.data() + done_, section.colours.data() + done_, section.references.size() - done_,
               tokens);
    count_.Finish(uses, colours);
    return true;
  }

 private:
  void Work() {
    // Only on time that the reading and the resolver's threads leave.
    LowerThisThreadToIdle();
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stopped_ || finishing_ || done_ < read_; });
      if (stopped_ || finishing_) return;
      // A stretch at a time, so that Finish never waits long for this
      // thread, which other work may keep from running.
      const std::size_t from = done_, to = std::min(read_, done_ + kStretch);
      const std::uint32_t* references = references_;
      const ColourId* colours = colours_;
      const std::size_t tokens = tokens_;
      lock.unlock();
      try {
        count_.Add(references + from, colours + from, to - from, tokens);
      } catch (const std::bad_alloc&) {
        lock.lock();
        failed_ = true;  // passed on by Finish, on the reading thread
        return;
      }
      lock.lock();
      done_ = to;
    }
  }

  static constexpr std::size_t kStretch = 1 << 14;
  ColourUseCount count_;  // the thread's while it runs
  std::mutex mutex_;      // guards what follows
  std::condition_variable ready_;
  const std::uint32_t* references_ = nullptr;
  const ColourId* colours_ = nullptr;
  std::size_t read_ = 0, done_ = 0, tokens_ = 0;
  bool stopped_ = false, finishing_ = false, failed_ = false;
  std::thread thread_;
};

}  // namespace

namespace {

std::vector<LibraryResolver::Place> LookupPlaces(const Library& library) {
  std::vector<LibraryResolver::Place> places;
  for (const Library::Place& place : library.places()) places.push_back({place.where, place.sub_model});
  return places;
}

}  // namespace

ModelScan::ModelScan(std::string library_root, std::string model_dir, ScanObserver& observer, bool by_colour,
                     HeaderKeywords keywords)
    : ModelScan(Library::Folder(library_root, std::move(model_dir)), nullptr, observer, by_colour, keywords) {}

ModelScan::ModelScan(const Library& library, ScanObserver& observer, bool by_colour, HeaderKeywords keywords)
    : ModelScan(nullptr, &library, observer, by_colour, keywords) {}

ModelScan::ModelScan(std::unique_ptr<Library> owned, const Library* library, ScanObserver& observer, bool by_colour,
                     HeaderKeywords keywords)
    : owned_library_(std::move(owned)),
      observer_(observer),
      by_colour_(by_colour),
      resolver_(tokens_, LookupPlaces(library != nullptr ? *library : *owned_library_), keywords) {
  // Every name is looked up in the library as soon as it is first read.
  tokens_.SetListener([this](std::uint32_t id, std::string_view) { resolver_.Request(id); });
}

bool ModelScan::Run(const std::string& main_model) {
  queue_.push_back({Model{FileFor(main_model), 0}, kNone, kInheritedColour});
  // Sub-models are appended while the queue is read, and read in turn.
  for (std::uint32_t entry = 0; entry < queue_.size(); ++entry) {
    if (!ReadModel(entry)) {
      table_.Settle();
      return false;
    }
  }
  table_.Settle();
  Release();
  return true;
}

// Replaying a model's references one by one gives the same results as
// counting each name and colour once and queueing its sub-models in the
// order of their references: only the order among sub-model references and
// the order in which parts are first met matter, and both are kept.
bool ModelScan::ReadModel(std::uint32_t entry) {
  const Model model = queue_[entry].model;
  DiskFile& file = files_[model.file];
  if (!file.read) {
    CountAlong along(use_of_token_);
    const auto reader = file.tree ? file.tree->Open(file.in_tree, 64 * 1024) : std::make_unique<LineReader>(file.path);
    if (!ReadModelFile(*reader, tokens_, by_colour_ ? &colours_ : nullptr, observer_, file.content,
                       by_colour_ ? &along : nullptr))
      return false;
    file.read = true;
    // While a large main model's count ends beside, its parts get their
    // table entries, in the order first met: the order of the names'
    // numbers, as no other file was read before it.
    if (along.ReadWhole(file.content.sections[0], tokens_.size()) && entry == 0 && !MakeEntries()) return false;
    // A large plain file is counted already, but for the last of it.
    std::vector<Use> uses;
    std::vector<ColourId> use_colours;
    if (along.Finish(file.content.sections[0], tokens_.size(), uses, use_colours)) {
      file.uses.push_back(std::move(uses));
      file.use_colours.push_back(std::move(use_colours));
    }
    CountUses(file);
    JoinEmbeddedFiles(model.file);
  }
  const ModelSection& section = file.content.sections[model.section];
  const std::vector<Use>& uses = file.uses[model.section];
  const std::vector<ColourId>& use_colours = file.use_colours[model.section];
  const auto colour_of = [&](std::size_t u) { return use_colours.empty() ? kInheritedColour : use_colours[u]; };
  // Only the main model's first line can name the model.
  if (entry == 0 && section.first_line && section.first_line->kind == CommentText::Kind::kText)
    observer_.ShowModelName(section.first_line->text);
  bool uses_sub_models = false;
  for (std::size_t u = 0; u < uses.size(); ++u) {
    if (!observer_.KeepGoing()) return false;
    Target& target = TargetOf(uses[u].token);
    if (target.IsSubModel())
      uses_sub_models = true;
    else
      Count(entry, target, uses[u], colour_of(u));
  }
  if (!uses_sub_models) return true;
  for (std::size_t i = 0; i < section.references.size(); ++i) {
    const std::uint32_t token = section.references[i];
    if (const Target& target = targets_[token]; target.IsSubModel()) {
      if (!observer_.KeepGoing()) return false;
      const ColourId colour = section.colours.empty() ? kInheritedColour : section.colours[i];
      AddSubModel(entry, sub_models_[target.index], ColourIn(entry, token, colour));
    }
  }
  return true;
}

bool ModelScan::MakeEntries() {
  for (std::uint32_t token = 0; token < tokens_.size(); ++token) {
    if (!observer_.KeepGoing()) return false;
    Target& target = TargetOf(token);
    if (target.kind == Target::kPart) MakeEntry(target, token);
  }
  return true;
}

ColourId ModelScan::ColourIn(std::uint32_t entry, std::uint32_t token, ColourId colour) {
  if (colour == kInheritedColour) return queue_[entry].colour;
  if (colour == kColourIsName) return colours_.Of(tokens_.Text(token));
  return colour;
}

// Each section's names are counted once a name (and colour), in order of
// first use; those counted already are left as they are.
void ModelScan::CountUses(DiskFile& file) {
  use_of_token_.resize(tokens_.size());
  for (std::size_t s = file.uses.size(); s < file.content.sections.size(); ++s) {
    const ModelSection& section = file.content.sections[s];
    std::vector<Use>& uses = file.uses.emplace_back();
    std::vector<ColourId>& use_colours = file.use_colours.emplace_back();
    if (section.colours.empty()) {
      CountUsesByName(section, uses);
      for (const Use& use : uses) use_of_token_[use.token] = 0;
    } else {
      ColourUseCount count(use_of_token_);
      const std::size_t references = section.references.size();
      const std::size_t most_names = std::min(references, tokens_.size());
      count.Reserve(most_names, std::min(most_names, references / 2));
      count.Add(section.references.data(), section.colours.data(), references, tokens_.size());
      count.Finish(uses, use_colours);
    }
  }
}

// use_of_token_ holds 1 + a name's use.
void ModelScan::CountUsesByName(const ModelSection& section, std::vector<Use>& uses) {
  for (const std::uint32_t reference : section.references) {
    std::uint32_t& at = use_of_token_[reference];
    // A name used more often than a count holds gets a second use.
    if (at == 0 || uses[at - 1].count == kFullCount) {
      uses.push_back({reference, 0});
      at = static_cast<std::uint32_t>(uses.size());
    }
    ++uses[at - 1].count;
  }
}

void ModelScan::JoinEmbeddedFiles(std::uint32_t file) {
  const ModelFile& content = files_[file].content;
  if (!content.multi_part) return;
  for (std::uint32_t s = 0; s < content.sections.size(); ++s) {
    // The first definition of a name wins.
    if (embedded_.try_emplace(EmbeddedKey(content.sections[s].name), Model{file, s}).second) ++embedded_version_;
  }
}

ModelScan::Target& ModelScan::TargetOf(std::uint32_t token) {
  if (targets_.size() <= token) targets_.resize(tokens_.size());
  Target& target = targets_[token];
  // Embedded files read so far come first; more may have been read since,
  // and the first that matches stays.
  if (target.embedded_checked != embedded_version_) {
    target.embedded_checked = embedded_version_;
    if (target.kind != Target::kEmbedded && !embedded_.empty()) {
      const auto it = embedded_.find(EmbeddedKey(tokens_.Text(token)));
      if (it != embedded_.end()) {
        // References counted as leading nowhere stay so.
        if (target.kind == Target::kNowhere && target.index > 0) not_found_elsewhere_[token] += target.index;
        target.kind = Target::kEmbedded;
        target.SetIndex(NewSubModel(it->second));
      }
    }
  }
  if (target.kind == Target::kUnasked) {
    const LibraryResolver::Resolution found = resolver_.Get(token);
    switch (found.kind) {
      case LibraryResolver::Resolution::Kind::kSubModelFile:
        target.kind = Target::kSubModelFile;
        target.SetIndex(NewSubModel({FileFor(found.model->path, found.model), 0}));
        break;
      case LibraryResolver::Resolution::Kind::kPart:
        target.kind = Target::kPart;  // its table entry is made when it is first counted
        break;
      case LibraryResolver::Resolution::Kind::kNowhere:
        target.kind = Target::kNowhere;
        target.index = 0;
        break;
    }
  }
  return target;
}

std::uint32_t ModelScan::NewSubModel(Model model) {
  sub_models_.push_back(model);
  return static_cast<std::uint32_t>(sub_models_.size() - 1);
}

std::uint32_t ModelScan::FileFor(const std::string& path, const LibraryResolver::SubModelFile* found) {
  const auto identity = fs::IdentityOf(path);
  if (identity) {
    const auto it = file_ids_.find(*identity);
    if (it != file_ids_.end()) return it->second;
  }
  const auto id = static_cast<std::uint32_t>(files_.size());
  files_.push_back({path, found ? found->tree : nullptr, found ? found->file : FileTree::File{}, false, {}, {}, {}});
  if (identity) file_ids_.emplace(*identity, id);
  return id;
}

void ModelScan::AddSubModel(std::uint32_t entry, Model model, ColourId colour) {
  // A model that includes itself, directly or through the models that
  // include it, would be read without end: skip that reference.
  for (std::uint32_t up = entry; up != kNone; up = queue_[up].parent)
    if (queue_[up].model == model) return;
  queue_.push_back({model, entry, colour});
}

void ModelScan::Count(std::uint32_t entry, Target& target, const Use& use, ColourId colour) {
  const std::uint32_t token = use.token;
  const std::int64_t count = use.count;
  if (target.kind == Target::kNowhere) {
    if (target.index == 0 && (not_found_elsewhere_.empty() || !not_found_elsewhere_.contains(token)))
      NoteNotFound(token);
    // Counted in the target while it has room, the rest kept aside.
    if (count < Target::kNoIndex - target.index) {
      target.SetIndex(target.index + static_cast<std::size_t>(count));
    } else {
      not_found_elsewhere_[token] += target.index + count;
      target.index = 0;
    }
    return;
  }
  MakeEntry(target, token);
  if (by_colour_)
    table_.Count(target.index, ColourIn(entry, token, colour), count);
  else
    table_.Count(target.index, count);
  total_parts_ += count;
  observer_.ShowPartCount(total_parts_);
}

void ModelScan::MakeEntry(Target& target, std::uint32_t token) {
  if (target.index != Target::kNoIndex) return;
  // Another name may have led to the same file first.
  const std::string_view name = tokens_.Text(token);
  target.SetIndex(table_.EntryFor(name, [&] {
    const PartHeader& header = *resolver_.Get(token).header;
    std::string description = header.by_number ? "Part #" + std::string(StripExtension(name)) : header.description;
    return PartRecord{std::move(description), header.bfc, std::string(name), 0, {}, header.moved_to, header.bricklink};
  }));
}

void ModelScan::Release() {
  for (DiskFile& file : files_) {
    for (ModelSection& section : file.content.sections) {
      std::vector<std::uint32_t>().swap(section.references);
      std::vector<ColourId>().swap(section.colours);
    }
    std::vector<std::vector<Use>>().swap(file.uses);
    std::vector<std::vector<ColourId>>().swap(file.use_colours);
  }
  std::vector<std::uint32_t>().swap(use_of_token_);
  tokens_.DropIndex();
}

namespace {

// The most entries of the smallest numbers, in order.
void KeepFirst(std::vector<std::pair<std::uint32_t, std::int64_t>>& entries, std::size_t most) {
  if (entries.size() > most) {
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(most), entries.end());
    entries.resize(most);
  }
  std::sort(entries.begin(), entries.end());
}

}  // namespace

void ModelScan::NoteNotFound(std::uint32_t token) {
  if (not_found_in_order_) {
    if (last_not_found_ == kNone || token > last_not_found_) {
      last_not_found_ = token;
      return;
    }
    // The first name out of order: those before it were in order.
    not_found_order_ = NotFoundByNumber();
    not_found_in_order_ = false;
  }
  not_found_order_.push_back(token);
}

std::int64_t ModelScan::NotFoundCount(std::uint32_t token) const {
  const Target& target = targets_[token];
  std::int64_t count = target.kind == Target::kNowhere ? std::int64_t{target.index} : 0;
  if (!not_found_elsewhere_.empty()) {
    const auto elsewhere = not_found_elsewhere_.find(token);
    if (elsewhere != not_found_elsewhere_.end()) count += elsewhere->second;
  }
  return count;
}

std::vector<std::uint32_t> ModelScan::NotFoundByNumber() const {
  std::vector<std::uint32_t> tokens;
  for (std::uint32_t token = 0; token < targets_.size(); ++token)
    if (NotFoundCount(token) > 0) tokens.push_back(token);
  return tokens;
}

ModelScan::NotFoundFiles ModelScan::FilesNotFound(std::size_t most) const {
  // A name's place in the order first met: its number while the names are
  // in order, else its rank in not_found_order_.
  const bool in_order = not_found_in_order_;
  const auto token_of = [&](std::uint32_t place) { return in_order ? place : not_found_order_[place]; };
  const auto count_of = [&](std::uint32_t place) { return NotFoundCount(token_of(place)); };
  const auto lower = [&](std::uint32_t place, std::string& out) {
    text::ToLowerInto(out, tokens_.Text(token_of(place)));
  };
  // Spellings of one name meet when sorted by a hash of the name lower-cased
  // (above) and the order they were first met in (below): 8 bytes a name,
  // for models that hold a million of them.
  std::vector<std::uint64_t> keys;
  std::string name, other;
  const auto add_key = [&](std::uint32_t place) {
    lower(place, name);
    keys.push_back(std::uint64_t{static_cast<std::uint32_t>(std::hash<std::string>{}(name))} << 32 | place);
  };
  if (in_order) {
    for (std::uint32_t token = 0; token < targets_.size(); ++token)
      if (NotFoundCount(token) > 0) add_key(token);
  } else {
    for (std::uint32_t rank = 0; rank < not_found_order_.size(); ++rank) add_key(rank);
  }
  std::sort(keys.begin(), keys.end());
  NotFoundFiles files;
  std::vector<std::pair<std::uint32_t, std::int64_t>> first;  // by place, the first most of them
  const auto place_of = [&](std::size_t k) { return static_cast<std::uint32_t>(keys[k]); };
  for (std::size_t run = 0; run < keys.size();) {
    std::size_t end = run;
    while (end < keys.size() && keys[end] >> 32 == keys[run] >> 32) ++end;
    // Within a run of one hash, each name's first spelling gathers the others.
    for (std::size_t a = run; a < end; ++a) {
      if (keys[a] == ~std::uint64_t{0}) continue;
      const std::uint32_t leader = place_of(a);
      std::int64_t count = count_of(leader);
      lower(leader, name);
      for (std::size_t b = a + 1; b < end; ++b) {
        if (keys[b] == ~std::uint64_t{0}) continue;
        lower(place_of(b), other);
        if (other != name) continue;
        count += count_of(place_of(b));
        keys[b] = ~std::uint64_t{0};  // taken
      }
      ++files.files;
      files.references += count;
      first.emplace_back(leader, count);
      if (first.size() >= 2 * most) KeepFirst(first, most);
    }
    run = end;
  }
  KeepFirst(first, most);
  for (const auto& [place, count] : first) files.first.push_back({std::string(tokens_.Text(token_of(place))), count});
  return files;
}

std::vector<std::string> ModelScan::ModelsRead() const {
  std::vector<std::string> read;
  for (const Queued& q : queue_) {
    const DiskFile& file = files_[q.model.file];
    if (!file.read) break;
    std::string entry = file.path;
    if (file.content.multi_part) entry += " > " + file.content.sections[q.model.section].name;
    read.push_back(std::move(entry));
  }
  return read;
}

}  // namespace kelvanor
