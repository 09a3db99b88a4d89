/*
 * Makes the buying list from a scan's parts: parts that are not moved stubs are copied as they
 * are, and each stub is followed through the library's part folders, header by header, to the part
 * its chain ends at. Entries are keyed by lower-cased file name, so a part reached twice is one
 * entry whose counts and colours are summed by Merge. A stub whose chain breaks, loops or runs too
 * long stays in the list as itself.
 */
#include "buying_list.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "model_scan.h"
#include "part_header.h"
#include "text.h"

namespace kelvanor {
namespace {

// Most steps followed from one stub before giving up.
constexpr int kMaxMoves = 16;

std::string Lower(std::string_view name) {
  std::string lower;
  text::ToLowerInto(lower, name);
  return lower;
}

// Where a moved part's chain of stubs ends, when it ends well.
class MoveFollower {
 public:
  explicit MoveFollower(const Library& library) : folders_(library.PartFolders()) {}

  // seen holds lower-cased names, the stub's own first, so a chain that comes back to any earlier
  // name stops: for A moved to B and B moved to A, the second step meets "a" again and gives
  // nullopt.
  std::optional<PartRecord> Follow(const PartRecord& stub) {
    std::vector<std::string> seen = {Lower(stub.file_name)};
    std::string name = stub.moved_to;
    for (int step = 0; step < kMaxMoves; ++step) {
      const std::string lower = Lower(name);
      if (name.empty() || std::find(seen.begin(), seen.end(), lower) != seen.end()) return std::nullopt;
      seen.push_back(lower);
      const auto header = HeaderOf(name);
      if (!header) return std::nullopt;
      if (header->moved_to.empty()) {
        std::string description =
            header->by_number ? "Part #" + std::string(StripExtension(name)) : header->description;
        // The target's count is 0 and it has no colours; the stub's counts are added by the
        // caller.
        return PartRecord{std::move(description), header->bfc, name, 0, {}, {}, std::move(header->bricklink)};
      }
      name = header->moved_to;
    }
    return std::nullopt;
  }

 private:
  // Folders are searched in order and the first one holding the name is the one read; nullopt when
  // none holds it.
  std::optional<PartHeader> HeaderOf(std::string_view name) {
    for (const TreeFolder& folder : folders_)
      if (const auto file = folder.tree->Find(folder.folder, name)) {
        const auto reader = folder.tree->Open(*file, kPartHeaderReadSize);
        return ReadPartHeader(*reader, name, HeaderKeywords::kBricklink);
      }
    return std::nullopt;
  }

  std::vector<TreeFolder> folders_;
};

// Colours are matched by linear search; a colour not yet present is appended, so the first entry's
// colour order is kept.
void Merge(PartRecord& into, const PartRecord& part) {
  into.count += part.count;
  for (const ColourCount& c : part.colours) {
    const auto same = std::find_if(into.colours.begin(), into.colours.end(),
                                   [&](const ColourCount& i) { return i.colour == c.colour; });
    if (same == into.colours.end())
      into.colours.push_back(c);
    else
      same->count += c.count;
  }
}

}  // namespace

std::vector<PartRecord> BuyingList(const std::vector<PartRecord>& parts, const std::string& library_root) {
  return BuyingList(parts, *Library::Folder(library_root));
}

std::vector<PartRecord> BuyingList(const std::vector<PartRecord>& parts, const Library& library) {
  // The scan's parts differ in name, letter case ignored: as they are, they
  // are the list, but for what moved stubs lead to.
  std::vector<PartRecord> list;
  list.reserve(parts.size());
  for (const PartRecord& part : parts)
    if (part.moved_to.empty()) list.push_back(part);
  // With no stubs, the list is the parts unchanged.
  if (list.size() == parts.size()) return list;
  std::unordered_map<std::string, std::size_t> by_name;  // lower-cased
  for (std::size_t k = 0; k < list.size(); ++k) by_name.emplace(Lower(list[k].file_name), k);
  const auto add = [&](PartRecord entry, const PartRecord& counts) {
    // list.size() is the index the new entry will take if the name is new; an existing entry keeps
    // the spelling met first.
    const auto [it, added] = by_name.try_emplace(Lower(entry.file_name), list.size());
    if (added) {
      // A new entry starts empty and gets its counts only through Merge, so a stub kept as itself
      // ends with its own counts once, not twice.
      entry.count = 0;
      entry.colours.clear();
      entry.moved_to.clear();
      list.push_back(std::move(entry));
    }
    Merge(list[it->second], counts);
  };
  // A part reached directly keeps its own spelling.
  MoveFollower follower(library);
  for (const PartRecord& part : parts) {
    if (part.moved_to.empty()) continue;
    if (auto target = follower.Follow(part))
      add(std::move(*target), part);
    else
      add(part, part);
  }
  return list;
}

}  // namespace kelvanor
