#include "model_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "text.h"

namespace kelvanor {
namespace {

// Embedded files are named case-insensitively, with either separator.
std::string EmbeddedKey(std::string_view name) {
  std::string key = text::ToLower(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

}  // namespace

ModelScan::ModelScan(std::string library_root, std::string model_dir, ScanObserver& observer)
    : observer_(observer),
      resolver_(tokens_, {{library_root + "models/", true},
                          {library_root + "parts/", false},
                          {library_root + "parts/s/", false},
                          {library_root + "p/", false},
                          {library_root + "p/48/", false},
                          {std::move(model_dir), true}}) {
  // Every name is looked up in the library as soon as it is first read.
  tokens_.SetListener([this](std::uint32_t id, std::string_view) { resolver_.Request(id); });
}

bool ModelScan::Run(const std::string& main_model) {
  queue_.push_back({Model{FileFor(main_model), 0}, kNone});
  // Sub-models are appended while the queue is read, and read in turn.
  for (std::uint32_t entry = 0; entry < queue_.size(); ++entry)
    if (!ReadModel(entry)) return false;
  return true;
}

// Replaying a model's references one by one gives the same results as
// counting each name's parts once and queueing its sub-models in the order of
// their references: only the order among sub-model references and the order
// in which parts are first met matter, and both are kept.
bool ModelScan::ReadModel(std::uint32_t entry) {
  const Model model = queue_[entry].model;
  DiskFile& file = files_[model.file];
  if (!file.read) {
    if (!ReadModelFile(file.path, tokens_, observer_, file.content)) return false;
    file.read = true;
    CountUses(file);
    JoinEmbeddedFiles(model.file);
  }
  const ModelSection& section = file.content.sections[model.section];
  // Only the main model's first line can name the model.
  if (entry == 0 && section.first_line && section.first_line->kind == CommentText::Kind::kText)
    observer_.ShowModelName(section.first_line->text);
  bool uses_sub_models = false;
  for (const Use& use : file.uses[model.section]) {
    if (!observer_.KeepGoing()) return false;
    Target& target = TargetOf(use.token);
    if (target.IsSubModel())
      uses_sub_models = true;
    else
      CountPart(target, use.token, use.count);
  }
  if (!uses_sub_models) return true;
  for (const std::uint32_t token : section.references) {
    if (const Target& target = targets_[token]; target.IsSubModel()) {
      if (!observer_.KeepGoing()) return false;
      AddSubModel(entry, sub_models_[target.index]);
    }
  }
  return true;
}

void ModelScan::CountUses(DiskFile& file) {
  use_of_token_.resize(tokens_.size());
  for (const ModelSection& section : file.content.sections) {
    std::vector<Use>& uses = file.uses.emplace_back();
    for (const std::uint32_t token : section.references) {
      std::uint32_t& at = use_of_token_[token];
      // A name used more often than a count holds gets a second use.
      if (at == 0 || uses[at - 1].count == ~std::uint32_t{0}) {
        uses.push_back({token, 0});
        at = static_cast<std::uint32_t>(uses.size());
      }
      ++uses[at - 1].count;
    }
    for (const Use& use : uses) use_of_token_[use.token] = 0;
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
        target.kind = Target::kEmbedded;
        target.SetIndex(NewSubModel(it->second));
      }
    }
  }
  if (target.kind == Target::kUnasked) {
    // Parts are asked for as they are counted: only sub-model files are kept here.
    target.kind = Target::kAsked;
    const LibraryResolver::Resolution found = resolver_.Get(token);
    if (found.kind == LibraryResolver::Resolution::Kind::kSubModelFile) {
      target.kind = Target::kSubModelFile;
      target.SetIndex(NewSubModel({FileFor(*found.path), 0}));
    }
  }
  return target;
}

std::uint32_t ModelScan::NewSubModel(Model model) {
  sub_models_.push_back(model);
  return static_cast<std::uint32_t>(sub_models_.size() - 1);
}

std::uint32_t ModelScan::FileFor(const std::string& path) {
  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  if (known) {
    const auto it = file_ids_.find({st.st_dev, st.st_ino});
    if (it != file_ids_.end()) return it->second;
  }
  const auto id = static_cast<std::uint32_t>(files_.size());
  files_.push_back({path, false, {}, {}});
  if (known) file_ids_.emplace(std::pair<std::uint64_t, std::uint64_t>{st.st_dev, st.st_ino}, id);
  return id;
}

void ModelScan::AddSubModel(std::uint32_t entry, Model model) {
  // A model that includes itself, directly or through the models that
  // include it, would be read without end: skip that reference.
  for (std::uint32_t up = entry; up != kNone; up = queue_[up].parent)
    if (queue_[up].model == model) return;
  queue_.push_back({model, entry});
}

void ModelScan::CountPart(Target& target, std::uint32_t token, std::int64_t count) {
  if (target.index == Target::kNoIndex) {
    const PartHeader* header = resolver_.Get(token).header;
    if (header == nullptr) return;  // leads nowhere
    const std::string_view name = tokens_.Text(token);
    if (auto existing = table_.Find(name)) {
      // Another name may have led to the same file first.
      target.SetIndex(*existing);
    } else {
      std::string description = header->by_number ? "Part #" + std::string(StripExtension(name)) : header->description;
      target.SetIndex(table_.AddNew({std::move(description), header->bfc, std::string(name), 0}));
    }
  }
  table_.Count(target.index, count);
  total_parts_ += count;
  observer_.ShowPartCount(total_parts_);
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
