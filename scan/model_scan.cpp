#include "model_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "line_reader.h"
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
    : places_{{library_root + "models/", true}, {library_root + "parts/", false}, {library_root + "parts/s/", false},
              {library_root + "p/", false},     {library_root + "p/48/", false},  {std::move(model_dir), true}},
      observer_(observer) {}

bool ModelScan::Run(const std::string& main_model) {
  queue_.push_back({Model{FileFor(main_model), 0}, kNone});
  // Sub-models are appended while the queue is read, and read in turn.
  for (std::uint32_t entry = 0; entry < queue_.size(); ++entry)
    if (!ReadModel(entry)) return false;
  return true;
}

bool ModelScan::ReadModel(std::uint32_t entry) {
  const Model model = queue_[entry].model;
  DiskFile& file = files_[model.file];
  if (!file.read) {
    if (!ReadModelFile(file.path, tokens_, observer_, file.content)) return false;
    file.read = true;
    JoinEmbeddedFiles(model.file);
  }
  const ModelSection& section = file.content.sections[model.section];
  // Only the main model's first line can name the model.
  if (entry == 0 && section.first_line && section.first_line->kind == CommentText::Kind::kText)
    observer_.ShowModelName(section.first_line->text);
  for (const std::uint32_t token : section.references) {
    if (!observer_.KeepGoing()) return false;
    HandleReference(entry, token);
  }
  return true;
}

void ModelScan::JoinEmbeddedFiles(std::uint32_t file) {
  const ModelFile& content = files_[file].content;
  if (!content.multi_part) return;
  for (std::uint32_t s = 0; s < content.sections.size(); ++s) {
    // The first definition of a name wins.
    if (embedded_.try_emplace(EmbeddedKey(content.sections[s].name), Model{file, s}).second) ++embedded_version_;
  }
}

void ModelScan::HandleReference(std::uint32_t entry, std::uint32_t token) {
  if (targets_.size() <= token) targets_.resize(tokens_.size());
  Target& target = targets_[token];
  const std::string_view name = tokens_.Text(token);
  if (target.embedded_checked != embedded_version_) {
    target.embedded_checked = embedded_version_;
    if (!embedded_.empty()) {
      const auto it = embedded_.find(EmbeddedKey(name));
      if (it != embedded_.end()) target.embedded = it->second;
    }
  }
  if (target.embedded) {
    AddSubModel(entry, *target.embedded);
    return;
  }
  if (target.kind == Target::Kind::kUnknown) LookUpLibrary(target, std::string(name));
  switch (target.kind) {
    case Target::Kind::kSubModelFile:
      AddSubModel(entry, Model{target.file, 0});
      break;
    case Target::Kind::kPart:
      AddPart(target, name);
      break;
    default:
      break;  // resolves nowhere: nothing to count
  }
}

void ModelScan::LookUpLibrary(Target& target, const std::string& token) {
  target.kind = Target::Kind::kNowhere;
  // A candidate that cannot be read counts as absent, like one not there.
  for (const Place& place : places_) {
    auto path = lookup_.FindFile(place.folder, token);
    if (!path) continue;
    if (place.sub_model) {
      if (!CanRead(*path)) continue;
      target.kind = Target::Kind::kSubModelFile;
      target.file = FileFor(*path);
    } else {
      target.header = HeaderOf(*path, token);
      if (target.header == nullptr) continue;
      target.kind = Target::Kind::kPart;
    }
    return;
  }
}

// Each part file is opened once, however many names lead to it.
const PartHeader* ModelScan::HeaderOf(const std::string& path, const std::string& token) {
  auto [it, inserted] = headers_.try_emplace(path);
  if (inserted) it->second = ReadPartHeader(path, token);
  return it->second ? &*it->second : nullptr;
}

bool ModelScan::CanRead(const std::string& path) {
  auto [it, inserted] = readable_.try_emplace(path);
  if (inserted) it->second = LineReader(path, 16).IsOpen();
  return it->second;
}

std::uint32_t ModelScan::FileFor(const std::string& path) {
  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  if (known) {
    const auto it = file_ids_.find({st.st_dev, st.st_ino});
    if (it != file_ids_.end()) return it->second;
  }
  const auto id = static_cast<std::uint32_t>(files_.size());
  files_.push_back({path, false, {}});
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

void ModelScan::AddPart(Target& target, std::string_view name) {
  ++total_parts_;
  observer_.ShowPartCount(total_parts_);
  if (target.part == kNone) {
    if (auto existing = table_.Find(name)) {
      target.part = static_cast<std::uint32_t>(*existing);
    } else {
      const PartHeader& header = *target.header;
      // Another name may have led to the same file first.
      std::string description = header.by_number ? "Part #" + std::string(StripExtension(name)) : header.description;
      target.part =
          static_cast<std::uint32_t>(table_.AddNew({std::move(description), header.bfc, std::string(name), 1}));
      return;
    }
  }
  table_.Count(target.part);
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
