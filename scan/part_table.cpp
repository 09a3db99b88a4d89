#include "part_table.h"

#include "text.h"

namespace kelvanor {

std::string_view StripExtension(std::string_view name) { return name.substr(0, name.find('.')); }

bool PartTable::CountExisting(std::string_view name) {
  const auto it = index_.find(text::ToLower(name));
  if (it == index_.end()) return false;
  ++parts_[it->second].count;
  return true;
}

void PartTable::AddNew(PartRecord record) {
  index_.emplace(text::ToLower(record.file_name), parts_.size());
  record.count = 1;
  parts_.push_back(std::move(record));
}

}  // namespace kelvanor
