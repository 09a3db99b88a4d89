#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export_formats.h"
#include "report_writer.h"

namespace kelvanor {

/// What the parts list with pictures shows besides the buying list.
struct PartsListPage {
  ReportHeader header;                ///< as the text report's
  std::string model_name;             ///< the main model's first line, or its file name
  std::size_t pictures_left_out = 0;  ///< pictures not drawn: they would have taken too long
};

/// Appends the picture of a row (by its index in the rows), a PNG in
/// base64, to out.
using PictureSource = std::function<void(std::size_t row, std::string& out)>;

/// The parts list with pictures: one self-contained HTML5 file, pictures
/// (one per row of rows, from picture, each taken when its row is written)
/// inside it, a row per part and colour
/// ordered by colour then part number, a small script that re-sorts the
/// rows by colour, name, part number or count, and the files not found.
/// Every text from files is escaped.
void WritePartsListHtml(const PartsListPage& page, const BuyingListData& data, const BuyingListRows& rows,
                        const PictureSource& picture, const TextSink& sink);

/// text with &, <, >, " and ' written as HTML character references.
std::string EscapeHtml(std::string_view text);

/// bytes in base64 (RFC 4648), for data: addresses.
std::string Base64(std::string_view bytes);

}  // namespace kelvanor
