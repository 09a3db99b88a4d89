/*
 * Builds a BrickLink wanted list from a parts list and writes it out as XML and as a one-line
 * summary. BricklinkMap picks each part's item id from the part's own cross-reference, then a
 * built-in table, then the part number, and maps LDraw colours to BrickLink ids through a table,
 * caching each answer. MakeWantedList sums counts into lots, sorted by item and then colour.
 * WriteWantedListXml and WantedListSummary only read the list that MakeWantedList returns, so it
 * must run first.
 */
#include "bricklink.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "bricklink_tables.h"
#include "parts_list_html.h"
#include "text.h"

namespace kelvanor {
namespace {

// An item number longer than this is no BrickLink number.
constexpr std::size_t kMostItemBytes = 64;

// Only the ASCII letters A to Z are lowered; every other byte, including each byte of a UTF-8
// sequence, is copied unchanged.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A colour name as compared with the table's: letter case, "_" and spaces aside.
std::string NameKey(std::string_view name) {
  // For example, "Dark_Bluish Gray" and "dark bluish gray" both give "darkbluishgray".
  std::string key;
  for (const char c : LowerAscii(name))
    if (c != '_' && c != ' ') key += c;
  return key;
}

// Text as UTF-8 (other bytes read as elsewhere in files), with "?" for
// control characters and the two code points XML never allows.
std::string Printable(std::string_view text) {
  const std::string decoded = text::DecodeFileText(text);
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto b = static_cast<unsigned char>(decoded[i]);
    // Bytes from 0x80 up are otherwise copied as they are, so well-formed UTF-8 letters pass
    // through.
    if (b < 0x20 || b == 0x7F) {
      out += '?';
    } else if (b == 0xC2 && i + 1 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) < 0xA0) {
      out += '?';  // U+0080 to U+009F
      ++i;
    } else if (b == 0xEF && decoded.compare(i + 1, 1, "\xBF") == 0 && i + 2 < decoded.size() &&
               (static_cast<unsigned char>(decoded[i + 2]) & 0xFE) == 0xBE) {
      out += '?';  // U+FFFE, U+FFFF
      i += 2;
    } else {
      out += decoded[i];
    }
  }
  return out;
}

// The part number: the file name without folder and extension.
std::string_view PartNumber(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::string_view number = StripExtension(file_name);
  // If stripping leaves nothing, the whole bare file name is kept rather than an empty number.
  return number.empty() ? file_name : number;
}

std::string ColourName(const BuyingListData& data, ColourId colour) {
  // The code's text, followed by a space and the table's name when the colour is defined.
  std::string text = data.codes->Text(colour);
  if (const auto definition = data.colours->Find(*data.codes, colour)) text += " " + definition->name;
  return text;
}

bool LdrawColourBefore(const BuyingListData& data, ColourId a, ColourId b) {
  return ColourBefore(a, {data.codes->Text(a), std::nullopt}, b, {data.codes->Text(b), std::nullopt});
}

// Only exactly 1 takes the singular: "1 lot", but "0 lots" and "3 lots".
std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Control characters become "?" first, so the escaped result holds only characters XML allows.
std::string XmlText(std::string_view text) { return EscapeHtml(Printable(text)); }

std::string BricklinkCatalogueUrl(std::string_view item, std::optional<int> colour) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "https://www.bricklink.com/v2/catalog/catalogitem.page?P=";
  for (const char c : item) {
    const auto b = static_cast<unsigned char>(c);
    // Only RFC 3986 unreserved characters pass through. Any other byte is percent-encoded, so
    // "3001 b" becomes "3001%20b" and a UTF-8 "é" (C3 A9) becomes "%C3%A9".
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      url += c;
    } else {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 0xF];
    }
  }
  if (colour) url += "&idColor=" + std::to_string(*colour);
  return url;
}

BricklinkMap::BricklinkMap(const ColourCodes& codes, const ColourTable& colours) : codes_(codes), colours_(colours) {
  // emplace keeps the first row when a part appears twice in the table.
  for (std::size_t k = 0; k < bricklink::kPartRowCount; ++k)
    items_.emplace(bricklink::kPartRows[k].ldraw_part, bricklink::kPartRows[k].item);
}

BricklinkItem BricklinkMap::ItemOf(const PartRecord& part) const {
  BricklinkItem item;
  if (!part.bricklink.empty()) {
    // Only an id that is text, and short, is one: anything else would make
    // the upload fail, or buy the wrong part.
    if (part.bricklink.size() <= kMostItemBytes && Printable(part.bricklink) == part.bricklink) {
      item.id = part.bricklink;
      item.source = ItemSource::kCrossReference;
      return item;
    }
    item.cross_reference_unusable = true;
  }
  const std::string_view number = PartNumber(part.file_name);
  // The lookup uses the lowercased number, so only table keys written in lowercase can ever match.
  if (const auto it = items_.find(LowerAscii(number)); it != items_.end()) {
    item.id = it->second;
    item.source = ItemSource::kTable;
  } else {
    item.id = number;
    item.source = ItemSource::kPartNumber;
  }
  return item;
}

std::optional<int> BricklinkMap::ColourOf(ColourId colour) const {
  // The first call caches nullopt before any check, so each early return below is also remembered
  // and later calls skip the table scan.
  const auto [it, added] = colour_of_.try_emplace(colour);
  if (!added) return it->second;
  if (!ColourCodes::IsDecimal(colour)) return std::nullopt;
  const auto definition = colours_.Find(codes_, colour);
  if (!definition) return std::nullopt;
  const std::string name = NameKey(definition->name);
  for (std::size_t k = 0; k < bricklink::kColourRowCount; ++k) {
    const bricklink::ColourRow& row = bricklink::kColourRows[k];
    // A row counts only if both the code and the normalised name match, so a code redefined under
    // another name maps to nothing. Negative ids are skipped, and the last matching row wins.
    if (static_cast<ColourId>(row.ldraw_code) == colour && NameKey(row.ldraw_name) == name && row.bricklink_id >= 0)
      it->second = row.bricklink_id;
  }
  return it->second;
}

WantedList MakeWantedList(const BuyingListData& data) {
  const BricklinkMap map(*data.codes, *data.colours);
  WantedList list;
  // Lots by item, then BrickLink colour, then (for a lot without one) the
  // LDraw colour's place in the LDraw order, ranked once.
  std::map<ColourId, std::int64_t> unmapped;
  for (const PartRecord& part : data.parts)
    for (const ColourCount& c : part.colours)
      if (c.count > 0 && !map.ColourOf(c.colour)) unmapped[c.colour] += c.count;
  list.colours_unmapped.assign(unmapped.begin(), unmapped.end());
  std::sort(list.colours_unmapped.begin(), list.colours_unmapped.end(),
            [&](const auto& a, const auto& b) { return LdrawColourBefore(data, a.first, b.first); });
  std::unordered_map<ColourId, std::int64_t> rank;
  // Ranks follow the sorted order: the first unmapped colour gets 0, the next 1, and so on. Each
  // colour is unique here because it came from a map.
  for (const auto& [colour, count] : list.colours_unmapped) rank.emplace(colour, rank.size());

  // Items ranked by number, one rank for parts that map to the same item.
  std::vector<std::string> items(data.parts.size());
  for (std::size_t p = 0; p < data.parts.size(); ++p) {
    BricklinkItem item = map.ItemOf(data.parts[p]);
    ++(item.source == ItemSource::kCrossReference ? list.from_cross_reference
       : item.source == ItemSource::kTable        ? list.from_table
                                                  : list.as_numbered);
    if (item.cross_reference_unusable) list.unusable_cross_references.push_back(data.parts[p].file_name);
    items[p] = std::move(item.id);
  }
  // Rank is dense over sorted ids: ids "3003", "3001", "3001" give ranks 1, 0, 0. by_item[0] keeps
  // rank 0 from the zero-filled vector.
  std::vector<std::uint32_t> by_item(items.size());
  std::iota(by_item.begin(), by_item.end(), 0);
  std::sort(by_item.begin(), by_item.end(), [&](std::uint32_t a, std::uint32_t b) { return items[a] < items[b]; });
  std::vector<std::uint32_t> item_rank(items.size());
  for (std::size_t k = 1; k < by_item.size(); ++k)
    item_rank[by_item[k]] = item_rank[by_item[k - 1]] + (items[by_item[k]] != items[by_item[k - 1]]);

  // A lot's place: item rank above, then known colours by number before the
  // others in the LDraw order.
  struct Entry {
    std::uint64_t key;
    std::uint32_t part;
    ColourId ldraw;
    std::int64_t count;
  };
  std::vector<Entry> entries;
  for (std::uint32_t p = 0; p < data.parts.size(); ++p) {
    for (const ColourCount& c : data.parts[p].colours) {
      if (c.count <= 0) continue;
      const std::optional<int> colour = map.ColourOf(c.colour);
      // BrickLink ids are below 2^31 and unmapped colours start at 2^31, so every mapped colour
      // sorts before every unmapped one. For item rank 2 with BrickLink colour 11, the key is
      // 2<<32 | 11; for the first unmapped colour it is 2<<32 | 0x80000000.
      const std::uint64_t place = colour ? static_cast<std::uint64_t>(*colour) : (1ULL << 31) + rank.at(c.colour);
      entries.push_back({std::uint64_t{item_rank[p]} << 32 | place, p, colour ? 0 : c.colour, c.count});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // Equal keys sit next to each other after sorting. They mean the same item and colour, so counts
  // from different parts that map to one item end up in a single lot.
  for (std::size_t e = 0; e < entries.size();) {
    const std::uint64_t key = entries[e].key;
    WantedLot lot{items[entries[e].part], std::nullopt, entries[e].ldraw, 0};
    // Only a low half below 2^31 is a BrickLink colour; otherwise the lot keeps its LDraw colour
    // for the remark.
    if ((key & 0xFFFFFFFF) < (1ULL << 31)) lot.colour = static_cast<int>(key & 0xFFFFFFFF);
    for (; e < entries.size() && entries[e].key == key; ++e) lot.count += entries[e].count;
    list.lots.push_back(std::move(lot));
  }
  std::sort(list.unusable_cross_references.begin(), list.unusable_cross_references.end());
  return list;
}

void WriteWantedListXml(const WantedList& list, const BuyingListData& data, const TextSink& sink) {
  std::string out = "<INVENTORY>\n";
  // An item's lots are together; remarks name a few colours many times.
  std::string item, item_text;
  std::unordered_map<ColourId, std::string> remarks;
  for (const WantedLot& lot : list.lots) {
    // The empty check also covers a first lot whose item equals the initial empty string. The
    // escaped id is then reused for the lots that follow with the same item.
    if (lot.item != item || item_text.empty()) {
      item = lot.item;
      item_text = XmlText(item);
    }
    out.append("<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>").append(item_text).append("</ITEMID>");
    if (lot.colour) out.append("<COLOR>").append(std::to_string(*lot.colour)).append("</COLOR>");
    out.append("<MINQTY>").append(std::to_string(lot.count)).append("</MINQTY>");
    if (!lot.colour) {
      // Each remark is built once per LDraw colour and reused for every later lot in that colour.
      auto [it, added] = remarks.try_emplace(lot.ldraw_colour);
      if (added) it->second = "<REMARKS>LDraw colour " + XmlText(ColourName(data, lot.ldraw_colour)) + "</REMARKS>";
      out += it->second;
    }
    out += "</ITEM>\n";
    // The buffer is handed to the sink each time it reaches 64 KiB. The closing tag always goes in
    // a final call, so an empty list gives "<INVENTORY>\n</INVENTORY>\n" in one call.
    if (out.size() >= 64 * 1024) {
      sink(out);
      out.clear();
    }
  }
  sink(out + "</INVENTORY>\n");
}

std::string WantedListSummary(const WantedList& list, const BuyingListData& data) {
  std::string text = "BrickLink wanted list: " + Counted(static_cast<std::int64_t>(list.lots.size()), "lot", "lots") +
                     "; item numbers: " + std::to_string(list.from_cross_reference) +
                     " from the parts' own cross-references, " + std::to_string(list.from_table) +
                     " from the table of other numbers, " + std::to_string(list.as_numbered) + " as numbered";
  // Names and codes come from files: shown without control characters, the
  // first few of them.
  const auto named = [&](const auto& items, const auto& show) {
    // Only the first kNotFoundNamed entries are written out; any beyond are just counted, e.g. two
    // past the limit give " and 2 more".
    for (std::size_t k = 0; k < std::min(items.size(), kNotFoundNamed); ++k)
      text += (k == 0 ? " " : ", ") + Printable(show(items[k]));
    if (items.size() > kNotFoundNamed) text += " and " + std::to_string(items.size() - kNotFoundNamed) + " more";
  };
  if (!list.unusable_cross_references.empty()) {
    text += "; cross-references that are no item number, not used:";
    named(list.unusable_cross_references, [](const std::string& file) { return file; });
  }
  if (!list.colours_unmapped.empty()) {
    text += "; no BrickLink colour for LDraw colour";
    // Unmapped colours appear in LDraw order, as MakeWantedList sorted them, each followed by its
    // total count.
    named(list.colours_unmapped, [&](const std::pair<ColourId, std::int64_t>& c) {
      return ColourName(data, c.first) + " (" + std::to_string(c.second) + ")";
    });
  }
  return text;
}

}  // namespace kelvanor
