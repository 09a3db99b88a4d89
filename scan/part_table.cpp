#include "part_table.h"

#include "text.h"

namespace kelvanor {

std::string_view StripExtension(std::string_view name) { return name.substr(0, name.find('.')); }

std::optional<std::size_t> PartTable::Find(std::string_view name) const {
  const auto it = index_.find(text::ToLower(name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::size_t PartTable::AddNew(PartRecord record) {
  index_.emplace(text::ToLower(record.file_name), parts_.size());
  parts_.push_back(std::move(record));
  return parts_.size() - 1;
}

}  // namespace kelvanor
