#include "part_table.h"

namespace kelvanor {

std::string_view StripExtension(std::string_view name) { return name.substr(0, name.find('.')); }

void PartTable::Count(std::size_t k, ColourId colour, std::int64_t references) {
  constexpr std::size_t kFewColours = 8;
  PartRecord& part = parts_[k];
  counts_[k] += references;
  // A part comes in a few colours, looked through in place; the colours of
  // one that comes in more are also kept in a table.
  const std::size_t colours = part.colours.size();
  std::uint32_t at = PairIndex::kAbsent;
  if (colours <= kFewColours) {
    for (std::size_t c = 0; c < colours; ++c) {
      if (part.colours[c].colour == colour) {
        at = static_cast<std::uint32_t>(c);
        break;
      }
    }
  } else {
    at = colour_at_.Find(static_cast<std::uint32_t>(k), colour);
  }
  if (at == PairIndex::kAbsent) {
    at = static_cast<std::uint32_t>(colours);
    if (colours == 0) part.colours.reserve(4);  // room for the few most parts come in, taken once
    part.colours.push_back({colour, 0});
    if (colours == kFewColours) {  // from now on in the table, those before too
      for (std::size_t c = 0; c <= colours; ++c)
        colour_at_.Set(static_cast<std::uint32_t>(k), part.colours[c].colour, static_cast<std::uint32_t>(c));
    } else if (colours > kFewColours) {
      colour_at_.Set(static_cast<std::uint32_t>(k), colour, at);
    }
  }
  part.colours[at].count += references;
}

void PartTable::Settle() {
  for (std::size_t k = 0; k < parts_.size(); ++k) parts_[k].count = counts_[k];
}

}  // namespace kelvanor
