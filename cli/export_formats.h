#pragma once

#include <cstdint>
#include <string>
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
