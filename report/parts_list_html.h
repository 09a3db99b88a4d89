#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_code.h"
#include "export_formats.h"
#include "report_writer.h"

namespace kelvanor {

/// What the parts list with pictures shows of the model itself: its
/// picture, and each sub-model with what it takes.
struct ModelPictures {
  /// A part in a colour that a sub-model places itself, and how many.
  struct Part {
    std::string name;  ///< as the first such reference writes it
    ColourId colour;   ///< 16 resolved to the colour of the sub-model's first use
    std::int64_t count;
  };
  struct SubModel {
    std::string name;         ///< the file's or embedded file's name, as first referenced
    std::string description;  ///< its first line
    std::int64_t uses = 0;    ///< how many times the whole model uses it
    std::vector<Part> parts;  ///< in the order first placed
    std::vector<std::pair<std::size_t, std::int64_t>> sub_models;  ///< into sub_models, with how many
    std::string png;                                               ///< its picture, in the colour of its first use
  };
  std::string model_png;  ///< empty when left out
  bool model_complete = true;
  bool left_out = false;             ///< there was not enough memory to draw them
  std::vector<SubModel> sub_models;  ///< in the order the model first uses them
  bool sub_models_complete = true;   ///< false when finding them all would have taken too long
};

/// What the parts list with pictures shows besides the buying list.
struct PartsListPage {
  ReportHeader header;                ///< as the text report's
  std::string model_name;             ///< the main model's first line, or its file name
  std::size_t pictures_left_out = 0;  ///< pictures not drawn: they would have taken too long
  ModelPictures model = {};           ///< the model's picture and its sub-models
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
