#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export_formats.h"
#include "report_writer.h"

namespace kelvanor {

/// What the parts list with pictures shows besides the buying list.
struct PartsListPage {
  ReportHeader header;     ///< as the text report's
  std::string model_name;  ///< the main model's first line, or its file name
};

/// The parts list with pictures: one self-contained HTML5 file, pictures
/// (PNG bytes, one per row of rows) inside it, a row per part and colour
/// ordered by colour then part number, a small script that re-sorts the
/// rows by colour, name, part number or count, and the files not found.
/// Every text from files is escaped.
void WritePartsListHtml(const PartsListPage& page, const BuyingListData& data, const BuyingListRows& rows,
                        const std::vector<std::string>& pictures, const TextSink& sink);

/// text with &, <, >, " and ' written as HTML character references.
std::string EscapeHtml(std::string_view text);

/// bytes in base64 (RFC 4648), for data: addresses.
std::string Base64(std::string_view bytes);

}  // namespace kelvanor
