#include "model_scan.h"

#include <sys/stat.h>

#include "line_reader.h"
#include "model_line.h"
#include "part_header.h"

namespace kelvanor {
namespace {

QueuedModel Queued(std::string path, std::optional<std::size_t> parent) {
  QueuedModel model{std::move(path), parent};
  struct stat st {};
  if (::stat(model.path.c_str(), &st) == 0) {
    model.device = st.st_dev;
    model.inode = st.st_ino;
  }
  return model;
}

bool SameFile(const QueuedModel& a, const QueuedModel& b) {
  return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

}  // namespace

ModelScan::ModelScan(std::string library_root, std::string model_dir, ScanObserver& observer)
    : places_{{library_root + "models/", true},
              {library_root + "parts/", false},
              {library_root + "parts/s/", false},
              {library_root + "p/", false},
              {library_root + "p/48/", false},
              {std::move(model_dir), true}},
      observer_(observer) {}

bool ModelScan::Run(const std::string& main_model) {
  queue_.push_back(Queued(main_model, std::nullopt));
  // Sub-models are appended while the queue is read, and read in turn.
  for (std::size_t entry = 0; entry < queue_.size(); ++entry)
    if (!ReadModel(entry)) return false;
  return true;
}

bool ModelScan::ReadModel(std::size_t entry) {
  LineReader reader(queue_[entry].path);
  std::string line;
  for (;;) {
    if (!observer_.KeepGoing()) return false;
    if (!reader.ReadLine(line)) return true;
    if (IsReferenceLine(line)) {
      HandleReference(entry, ReferenceToken(line));
    } else if (!name_taken_) {
      // Only the very first line of the scan can name the model.
      if (CommentText name = CutCommentText(line); name.kind == CommentText::Kind::kText)
        observer_.ShowModelName(name.text);
    }
    name_taken_ = true;
  }
}

void ModelScan::HandleReference(std::size_t entry, std::string_view token) {
  const auto& found = Resolve(token);
  if (!found) return;  // resolves nowhere: nothing to count
  if (found->sub_model) {
    AddSubModel(entry, found->path);
  } else {
    AddPart(token, found->path);
  }
}

const std::optional<ModelScan::Resolution>& ModelScan::Resolve(std::string_view token) {
  auto [it, inserted] = resolved_.try_emplace(std::string(token));
  if (inserted) {
    for (const Place& place : places_) {
      if (auto path = lookup_.FindFile(place.folder, token)) {
        it->second = Resolution{std::move(*path), place.sub_model};
        break;
      }
    }
  }
  return it->second;
}

void ModelScan::AddSubModel(std::size_t entry, const std::string& path) {
  QueuedModel model = Queued(path, entry);
  // A file that includes itself, directly or through the models that
  // include it, would be read without end: skip that reference.
  for (std::optional<std::size_t> up = entry; up; up = queue_[*up].parent)
    if (SameFile(queue_[*up], model)) return;
  queue_.push_back(std::move(model));
}

void ModelScan::AddPart(std::string_view name, const std::string& path) {
  ++total_parts_;
  observer_.ShowPartCount(total_parts_);
  if (table_.CountExisting(name)) return;
  auto header = ReadPartHeader(path, name);
  if (!header) return;  // unreadable after all: counted in the total only
  table_.AddNew({std::move(header->description), header->bfc, std::string(name), 1});
}

}  // namespace kelvanor
