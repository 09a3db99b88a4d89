#include "part_table.h"

#include "text.h"

namespace kelvanor {

std::string_view StripExtension(std::string_view name) { return name.substr(0, name.find('.')); }

std::optional<std::size_t> PartTable::Find(std::string_view name) const {
  std::string lower;
  text::ToLowerInto(lower, name);
  return lower_names_.Find(lower);
}

void PartTable::Count(std::size_t k, ColourId colour, std::int64_t references) {
  PartRecord& part = parts_[k];
  part.count += references;
  // Most references repeat the colour met last; others are looked up.
  if (!part.colours.empty() && part.colours.back().colour == colour) {
    part.colours.back().count += references;
    return;
  }
  const auto entry = static_cast<std::uint32_t>(k);
  std::uint32_t at = colour_at_.Find(entry, colour);
  if (at == PairIndex::kAbsent) {
    at = static_cast<std::uint32_t>(part.colours.size());
    part.colours.push_back({colour, 0});
    colour_at_.Set(entry, colour, at);
  }
  part.colours[at].count += references;
}

std::size_t PartTable::AddNew(PartRecord record) {
  std::string lower;
  text::ToLowerInto(lower, record.file_name);
  lower_names_.Intern(lower);
  parts_.push_back(std::move(record));
  return parts_.size() - 1;
}

}  // namespace kelvanor
