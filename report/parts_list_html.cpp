/*
 * Writes a one-file HTML parts page: a header with the model's picture as a base64 PNG, one list
 * item per buying-list row with its picture, colour swatch and a link to the BrickLink catalogue,
 * then the sub-models and the files not found. Each row carries its rank in four orders (colour,
 * name, part number, count) as data attributes, so the embedded script can re-sort the list in the
 * browser. Rows are first written in the colour order. Sub-model part pictures hold no bytes of
 * their own: the script copies them from the matching row's image. Text goes to the sink in chunks
 * as it grows.
 */
#include "parts_list_html.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "bricklink.h"
#include "report_rows.h"
#include "text.h"

namespace kelvanor {
namespace {

// The page's look on screen and on paper. Printed, the rows flow in columns
// and none is cut between pages.
constexpr std::string_view kStyle = R"(
:root { font-family: system-ui, sans-serif; color: #222; }
body { margin: 1.5rem; }
h1 { margin: 0 0 .3rem; font-size: 1.5rem; }
header p { margin: .15rem 0; color: #555; }
header .total { color: #222; font-weight: bold; margin-top: .5rem; }
nav { display: none; margin: .8rem 0; }
.js nav { display: block; }
nav button { font: inherit; padding: .2rem .6rem; border: 1px solid #aaa; border-radius: .3rem; background: #f4f4f4; cursor: pointer; }
nav button[aria-pressed="true"] { background: #333; color: #fff; border-color: #333; }
#parts { list-style: none; padding: 0; margin: 0; display: grid; grid-template-columns: repeat(auto-fill, minmax(19rem, 1fr)); gap: .4rem; }
.row { display: flex; align-items: center; gap: .6rem; padding: .3rem; border: 1px solid #ddd; border-radius: .4rem; break-inside: avoid; page-break-inside: avoid; }
.row img { width: 96px; height: 96px; flex: none; }
.count { font-size: 1.3rem; font-weight: bold; min-width: 3.2rem; text-align: right; }
.facts { min-width: 0; }
.facts div { overflow-wrap: anywhere; }
.part { font-weight: bold; }
.part a { color: inherit; }
.colour { color: #444; }
.swatch { display: inline-block; width: .8rem; height: .8rem; border: 1px solid #666; vertical-align: -.1rem; margin-right: .3rem; }
.missing li { overflow-wrap: anywhere; }
.model { margin: .8rem 0; }
.model img { display: block; width: min(900px, 100%); height: auto; }
.sub-models article { display: flex; gap: 1rem; align-items: flex-start; padding: .6rem 0; border-top: 1px solid #ddd; break-inside: avoid; page-break-inside: avoid; }
.sub-models article > img { width: 160px; height: auto; flex: none; }
.sub-models h3 { margin: 0; font-size: 1.1rem; overflow-wrap: anywhere; }
.sub-models p { margin: .15rem 0; color: #555; }
.takes { list-style: none; padding: 0; margin: .3rem 0 0; display: flex; flex-wrap: wrap; gap: .2rem .8rem; }
.takes li { display: flex; align-items: center; gap: .3rem; }
.takes img { width: 40px; height: 40px; }
@media print {
  body { margin: 0; font-size: 9pt; }
  nav { display: none !important; }
  #parts { display: block; columns: 3; column-gap: 4mm; }
  .model img { width: 100%; max-width: 160mm; }
  .sub-models article > img { width: 35mm; }
  .row { margin-bottom: 2mm; }
  .row img { width: 64px; height: 64px; }
  .count { font-size: 11pt; min-width: 2.2rem; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  @page { margin: 10mm; }
}
)";

// Re-sorts the rows by the rank each holds for an order; the order chosen
// is the one printed.
constexpr std::string_view kScript = R"(
document.documentElement.classList.add('js');
document.addEventListener('DOMContentLoaded', function () {
  var list = document.getElementById('parts');
  var buttons = document.querySelectorAll('nav button');
  function sortBy(key) {
    var rows = Array.prototype.slice.call(list.children);
    rows.sort(function (a, b) { return a.dataset[key] - b.dataset[key]; });
    rows.forEach(function (row) { list.appendChild(row); });
    buttons.forEach(function (b) { b.setAttribute('aria-pressed', String(b.dataset.key === key)); });
  }
  buttons.forEach(function (b) { b.addEventListener('click', function () { sortBy(b.dataset.key); }); });
  // A sub-model's parts show the pictures of the list's rows, held once.
  document.querySelectorAll('img[data-row]').forEach(function (img) {
    var row = document.getElementById('r' + img.dataset.row);
    if (row) img.src = row.src;
  });
});
)";

// A "#RRGGBB" from LDConfig.ldr, or "" when it is anything else: it goes
// into a style.
std::string_view SafeRgb(const ColourText& text) {
  // Without a definition there is no colour to show, so no swatch is drawn.
  if (!text.definition) return {};
  const std::string& v = text.definition->value;
  // Only "#" and six hex digits, as in "#C91A09", are kept; the value goes unescaped into a style
  // attribute, so anything else yields "".
  const bool ok = v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c));
                  });
  return ok ? std::string_view(v) : std::string_view();
}

// Each row's place in an order, from the rows sorted by less.
template <typename Less>
std::vector<std::size_t> Ranks(std::size_t count, Less less) {
  std::vector<std::size_t> order(count), rank(count);
  std::iota(order.begin(), order.end(), 0);
  // A stable sort of row indices, then inverted: counts {5, 2, 9} give order {1, 0, 2} and ranks
  // {1, 0, 2}. Ties keep the rows' part-number order.
  std::stable_sort(order.begin(), order.end(), less);
  for (std::size_t k = 0; k < count; ++k) rank[order[k]] = k;
  return rank;
}

// A part's name as rows are matched by: letter case aside, "\\" as "/".
std::string Key(std::string_view name) {
  std::string key = text::ToLower(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

// Each sub-model with its picture, how many times the model uses it, and
// what it takes itself: its parts, with the list's pictures, and its
// sub-models.
void WriteSubModels(const ModelPictures& model, const BuyingListData& data, const BuyingListRows& list,
                    std::string& out) {
  if (model.sub_models.empty()) return;
  // Maps (part name key, colour) to the first list row with them; try_emplace keeps the first when
  // a key repeats.
  std::map<std::pair<std::string, ColourId>, std::size_t> row_of;
  for (std::size_t r = 0; r < list.rows().size(); ++r)
    row_of.try_emplace({Key(list.rows()[r].part->file_name), list.rows()[r].colour}, r);
  out += "<section class=\"sub-models\">\n<h2>Sub-models</h2>\n";
  // The list may be partial; the note says so rather than leaving it unsaid.
  if (!model.sub_models_complete)
    out += "<p class=\"note\">The sub-models are listed in part: finding them all would have taken too long.</p>\n";
  for (const ModelPictures::SubModel& sub : model.sub_models) {
    const std::string name = EscapeHtml(sub.name);
    out += "<article><img alt=\"" + name + "\" src=\"data:image/png;base64," + Base64(sub.png) + "\"><div>";
    out += "<h3>" + name + "</h3>";
    if (!sub.description.empty()) out += "<p>" + EscapeHtml(sub.description) + "</p>";
    out += "<p class=\"uses\">Used " + std::to_string(sub.uses) + (sub.uses == 1 ? " time" : " times") +
           " in the model</p>\n<ul class=\"takes\">";
    for (const ModelPictures::Part& part : sub.parts) {
      // Parts of a sub-model that match no list row get no picture, only their text.
      const auto row = row_of.find({Key(part.name), part.colour});
      const std::string number = EscapeHtml(StripExtension(part.name));
      const auto definition = data.colours->Find(*data.codes, part.colour);
      const std::string colour_name =
          EscapeHtml(definition ? definition->name : "Colour " + data.codes->Text(part.colour));
      out += "<li>";
      if (row != row_of.end())
        out += "<img data-row=\"" + std::to_string(row->second) + "\" alt=\"\" width=\"40\" height=\"40\">";
      out += "<span>" + std::to_string(part.count) + "&#215; " + number + " " + colour_name + "</span></li>";
    }
    for (const auto& [index, count] : sub.sub_models) {
      // A sub-model index past the list is skipped rather than read.
      if (index >= model.sub_models.size()) continue;
      out +=
          "<li><span>" + std::to_string(count) + "&#215; " + EscapeHtml(model.sub_models[index].name) + "</span></li>";
    }
    out += "</ul></div></article>\n";
  }
  out += "</section>\n";
}

}  // namespace

// The five characters that matter in text and in quoted attributes are replaced; every other byte,
// non-ASCII included, passes unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every three bytes, rounded up: 4 bytes take 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero; the padding below hides the digits they produce.
    const auto byte = [&](std::size_t k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u; };
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    // One byte left gives two "=", so "M" encodes as "TQ=="; two bytes left give one.
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

void WritePartsListHtml(const PartsListPage& page, const BuyingListData& data, const BuyingListRows& list,
                        const PictureSource& picture, const TextSink& sink) {
  const std::vector<BuyingListRow>& rows = list.rows();
  const BricklinkMap bricklink(*data.codes, *data.colours);
  // The orders the reader can choose, as each row's rank in them. Parts
  // are ranked as in the text report; the rows come in part-number order.
  const auto part_ranks = [&](Section section) {
    std::vector<std::size_t> rank(data.parts.size());
    const SectionRows sorted(data.parts, section);
    for (std::size_t k = 0; k < sorted.rows().size(); ++k) rank[sorted.rows()[k].part] = k;
    return rank;
  };
  const std::vector<std::size_t> name_rank = part_ranks(Section::kByName);
  // Rows point into data.parts, so the pointer difference is the part's index; the list must have
  // been built from this same data.
  const auto part_index = [&](std::size_t r) { return static_cast<std::size_t>(rows[r].part - data.parts.data()); };
  const auto colour_less = [&](std::size_t a, std::size_t b) {
    return ColourBefore(rows[a].colour, *rows[a].text, rows[b].colour, *rows[b].text);
  };
  // Because the sort is stable, rows of one colour keep their part-number order.
  const auto by_colour = Ranks(rows.size(), colour_less);  // rows of a part number stay in order
  const auto by_name = Ranks(
      rows.size(), [&](std::size_t a, std::size_t b) { return name_rank[part_index(a)] < name_rank[part_index(b)]; });
  // Ascending count, with ties in part-number order.
  const auto by_count = Ranks(rows.size(), [&](std::size_t a, std::size_t b) { return rows[a].count < rows[b].count; });

  const std::string& title = page.model_name;
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<link rel=\"icon\" href=\"data:,\">\n";
  out += "<title>Parts list: " + EscapeHtml(title) + "</title>\n<style>";
  out += kStyle;
  out += "</style>\n<script>";
  out += kScript;
  out += "</script>\n</head>\n<body>\n<header>\n";
  out += "<h1>" + EscapeHtml(title) + "</h1>\n";
  out += "<p>Parts list for LDraw file " + EscapeHtml(page.header.model_path) + "</p>\n";
  out += "<p>Generated at " + EscapeHtml(page.header.generated_at) + "</p>\n";
  out += "<p>" + EscapeHtml(page.header.program) + "</p>\n";
  out += "<p class=\"total\">Total parts: " + std::to_string(data.total) + "</p>\n";
  if (page.model.left_out)
    out += "<p class=\"note\">The pictures of the model are left out: there was not enough memory to draw them.</p>\n";
  if (!page.model.model_png.empty()) {
    out += "<figure class=\"model\"><img alt=\"The model " + EscapeHtml(title) + "\" src=\"data:image/png;base64,";
    out += Base64(page.model.model_png);
    out += "\"></figure>\n";
    if (!page.model.model_complete)
      out += "<p class=\"note\">The model's picture is drawn in part: drawing it all would have taken too long.</p>\n";
  }
  if (page.pictures_left_out > 0)
    out += "<p class=\"note\">" + std::to_string(page.pictures_left_out) +
           (page.pictures_left_out == 1 ? " picture is" : " pictures are") +
           " left out: drawing them all would have taken too long.</p>\n";
  out +=
      "<nav>Sort by: <button type=\"button\" data-key=\"colour\" aria-pressed=\"true\">Colour</button> "
      "<button type=\"button\" data-key=\"name\" aria-pressed=\"false\">Name</button> "
      "<button type=\"button\" data-key=\"part\" aria-pressed=\"false\">Part number</button> "
      "<button type=\"button\" data-key=\"count\" aria-pressed=\"false\">Count</button></nav>\n";
  out += "</header>\n<main>\n<ol id=\"parts\">\n";
  // The head goes out before the rows, which may be long.
  sink(out);
  out.clear();

  // In the colour order, as people sort a pile.
  std::vector<std::size_t> shown(rows.size());
  // shown inverts by_colour: shown[k] is the row at colour rank k, so the list starts in the order
  // the Colour button marks as pressed.
  for (std::size_t r = 0; r < rows.size(); ++r) shown[by_colour[r]] = r;
  for (const std::size_t r : shown) {
    const BuyingListRow& row = rows[r];
    const std::string number = EscapeHtml(StripExtension(row.part->file_name));
    const std::string colour_name =
        EscapeHtml(row.text->definition ? row.text->definition->name : "Colour " + row.text->code);
    // data-part is the row index itself, since the rows are already in part-number order.
    out += "<li class=\"row\" data-colour=\"" + std::to_string(by_colour[r]) + "\" data-name=\"" +
           std::to_string(by_name[r]) + "\" data-part=\"" + std::to_string(r) + "\" data-count=\"" +
           std::to_string(by_count[r]) + "\">";
    // The id "r<index>" is what the sub-model images look up to borrow this picture.
    out += "<img id=\"r" + std::to_string(r) + "\" alt=\"" + number + " in " + colour_name +
           "\" width=\"96\" height=\"96\" src=\"data:image/png;base64,";
    // The picture source appends its base64 text straight into out, so no copy of the picture is
    // made here.
    picture(r, out);
    out += "\">";
    out += "<span class=\"count\">" + std::to_string(row.count) + "&#215;</span>";
    out += "<span class=\"facts\"><div class=\"colour\">";
    if (const std::string_view rgb = SafeRgb(*row.text); !rgb.empty())
      out += "<span class=\"swatch\" style=\"background:" + std::string(rgb) + "\"></span>";
    // The part number leads to the item in BrickLink's catalogue: a link,
    // nothing the page loads.
    const std::string url = BricklinkCatalogueUrl(bricklink.ItemOf(*row.part).id, bricklink.ColourOf(row.colour));
    out += colour_name + "</div><div class=\"part\"><a href=\"" + EscapeHtml(url) + "\">" + number +
           "</a></div><div class=\"description\">" + EscapeHtml(row.part->description) + "</div></span></li>\n";
    // The page is written out every 256 KiB of rows, so memory stays bounded however many rows
    // there are.
    if (out.size() >= 256 * 1024) {
      sink(out);
      out.clear();
    }
  }
  out += "</ol>\n";
  // Sub-models and missing files are added after the list and go out with the closing tags in the
  // last sink call.
  WriteSubModels(page.model, data, list, out);
  if (!data.not_found.empty()) {
    out += "<section class=\"missing\">\n<h2>Files not found</h2>\n<ul>\n";
    for (const ModelScan::NotFound& missing : data.not_found) {
      out += "<li>" + EscapeHtml(missing.name) + " (" + std::to_string(missing.count) +
             (missing.count == 1 ? " reference" : " references") + ")</li>\n";
    }
    out += "</ul>\n</section>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  sink(out);
}

}  // namespace kelvanor
