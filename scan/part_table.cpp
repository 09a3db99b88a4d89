#include "part_table.h"

#include "text.h"

namespace kelvanor {

std::string_view StripExtension(std::string_view name) { return name.substr(0, name.find('.')); }

std::optional<std::size_t> PartTable::Find(std::string_view name) const {
  std::string lower;
  text::ToLowerInto(lower, name);
  return lower_names_.Find(lower);
}

std::size_t PartTable::AddNew(PartRecord record) {
  std::string lower;
  text::ToLowerInto(lower, record.file_name);
  lower_names_.Intern(lower);
  parts_.push_back(std::move(record));
  return parts_.size() - 1;
}

}  // namespace kelvanor
