#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "export_formats.h"

namespace kelvanor {

/// Where a part's BrickLink item number came from, in the order tried.
enum class ItemSource {
  kCrossReference,  ///< "Bricklink <id>" among the keywords of the part's own header
  kTable,           ///< the built-in table of parts BrickLink lists under another number
  kPartNumber,      ///< the part number itself
};

struct BricklinkItem {
  std::string id;
  ItemSource source = ItemSource::kPartNumber;
  bool cross_reference_unusable = false;  ///< the header's id could not be used (not text, too long)
};

/// LDraw parts and colours in BrickLink's numbers.
class BricklinkMap {
 public:
  /// Colours are mapped by code and by the name the library's LDConfig.ldr
  /// gives the code: without that name, no colour is mapped.
  BricklinkMap(const ColourCodes& codes, const ColourTable& colours);

  /// The first of: the part's own cross-reference, the table, its number.
  BricklinkItem ItemOf(const PartRecord& part) const;
  /// The BrickLink colour of an LDraw colour, when known.
  std::optional<int> ColourOf(ColourId colour) const;

 private:
  const ColourCodes& codes_;
  const ColourTable& colours_;
  std::unordered_map<std::string, std::string_view> items_;  ///< by lower-cased LDraw part number
  mutable std::unordered_map<ColourId, std::optional<int>> colour_of_;
};

/// A lot of the wanted list: an item in a colour and how many.
struct WantedLot {
  std::string item;
  std::optional<int> colour;  ///< BrickLink's, when known
  ColourId ldraw_colour = 0;  ///< the LDraw colour of a lot without a BrickLink one
  std::int64_t count = 0;
};

/// A buying list in BrickLink's numbers, and what could not be mapped.
struct WantedList {
  std::vector<WantedLot> lots;  ///< by item, then colour; no item and colour twice
  std::int64_t from_cross_reference = 0, from_table = 0, as_numbered = 0;  ///< parts by where their item came from
  std::vector<std::string> unusable_cross_references;                      ///< part files, in part-number order
  std::vector<std::pair<ColourId, std::int64_t>> colours_unmapped;         ///< LDraw colours without a BrickLink one
};

/// The wanted list of a buying list: parts and colours mapped, lots that map
/// to the same item and colour merged.
WantedList MakeWantedList(const BuyingListData& data);

/// The list as BrickLink's wanted list upload takes it: <INVENTORY> with an
/// <ITEM> per lot (ITEMTYPE, ITEMID, COLOR when known, MINQTY, and REMARKS
/// naming the LDraw colour when COLOR is not known), a lot a line, no XML
/// declaration and no empty element.
void WriteWantedListXml(const WantedList& list, const BuyingListData& data, const TextSink& sink);

/// The warning for a wanted list: lots, where item numbers came from, and
/// the colours without a BrickLink one.
std::string WantedListSummary(const WantedList& list, const BuyingListData& data);

/// text for XML: escaped as for HTML; bytes that are not UTF-8 read as
/// elsewhere in files, control characters as "?".
std::string XmlText(std::string_view text);

/// The address of an item's page in BrickLink's catalogue, in a colour when known.
std::string BricklinkCatalogueUrl(std::string_view item, std::optional<int> colour);

}  // namespace kelvanor
