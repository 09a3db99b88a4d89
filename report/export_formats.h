#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "colour_table.h"
#include "model_scan.h"
#include "part_table.h"
#include "report_writer.h"

namespace kelvanor {

/// What the buying list shows: parts in colours, and files not found.
struct BuyingListData {
  std::string model_path;
  std::int64_t total = 0;
  std::vector<PartRecord> parts;               ///< moved parts followed (BuyingList), in any order
  std::vector<ModelScan::NotFound> not_found;  ///< every one
  const ColourCodes* codes = nullptr;
  const ColourTable* colours = nullptr;
};

/// How a colour shows in a list.
struct ColourText {
  std::string code;                            ///< as ColourCodes::Text gives it
  std::optional<ColourDefinition> definition;  ///< from the library's LDConfig.ldr
};

/// One line of the buying list: a part in one colour.
struct BuyingListRow {
  const PartRecord* part;
  ColourId colour;
  std::int64_t count;
  const ColourText* text;
};

/// The buying list's lines: parts in the report's part-number order, each
/// part's colours by code (numbers by value first, then the others by text).
class BuyingListRows {
 public:
  explicit BuyingListRows(const BuyingListData& data);
  const std::vector<BuyingListRow>& rows() const { return rows_; }

 private:
  std::unordered_map<ColourId, ColourText> texts_;  // the rows point into it
  std::vector<BuyingListRow> rows_;
};

/// Whether colour a comes before b in a list: decimal codes by value first
/// (those too large for a number too), then the others by text.
bool ColourBefore(ColourId a, const ColourText& a_text, ColourId b, const ColourText& b_text);

/// The buying list as CSV (RFC 4180, CR LF lines): a header line
/// part,description,colour_code,colour,count,bfc and one row per part and
/// colour, parts in part-number order, colours by code.
void WriteCsv(const BuyingListData& data, const TextSink& sink);

/// The buying list as one JSON object {"model", "total", "parts": [...],
/// "not_found": [...]}: per part its part number, file, description, bfc,
/// count and colours (code, name, rgb, count), per file not found its name
/// and count.
void WriteJson(const BuyingListData& data, const TextSink& sink);

/// How many files a summary names.
inline constexpr std::size_t kNotFoundNamed = 10;

/// "3 references to 2 files not found: ghost.dat (2), x.dat (1)", naming the
/// first kNotFoundNamed files (control characters shown as "?"); "" when
/// there are none.
std::string NotFoundSummary(const ModelScan::NotFoundFiles& not_found);

}  // namespace kelvanor
