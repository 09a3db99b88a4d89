#include "parts_list_job.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "bricklink.h"
#include "buying_list.h"
#include "model_scan.h"
#include "picture.h"
#include "report_job.h"
#include "safe_file.h"

namespace kelvanor {
namespace {

// Codes LDConfig.ldr does not define are drawn in a neutral grey.
constexpr render::Rgba kUnknownFace{160, 165, 169, 255};
constexpr render::Rgba kUnknownEdge{51, 51, 51, 255};

render::Rgba ParseRgb(const std::string& value, render::Rgba otherwise) {
  if (value.size() != 7 || value[0] != '#') return otherwise;
  unsigned rgb = 0;
  for (std::size_t k = 1; k < 7; ++k) {
    const char c = value[k];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return otherwise;
    rgb = rgb << 4 | static_cast<unsigned>(digit);
  }
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
          255};
}

// What each of a mesh's colours is drawn in, for a part in colour.
std::vector<render::Rgba> Paint(const render::Mesh& mesh, ColourId colour, const BuyingListData& data) {
  std::vector<render::Rgba> paint;
  for (const render::Mesh::Colour& c : mesh.colours) {
    const ColourId code = c.code == kInheritedColour ? colour : c.code;
    const auto definition = code == render::kUnknownColour ? std::nullopt : data.colours->Find(*data.codes, code);
    if (!definition) {
      paint.push_back(c.edge ? kUnknownEdge : kUnknownFace);
    } else if (c.edge) {
      paint.push_back(ParseRgb(definition->edge, kUnknownEdge));
    } else {
      render::Rgba face = ParseRgb(definition->value, kUnknownFace);
      face.a = static_cast<std::uint8_t>(std::clamp(definition->alpha, 0, 255));
      paint.push_back(face);
    }
  }
  return paint;
}

}  // namespace

std::vector<std::string> DrawRowPictures(const BuyingListRows& list, const BuyingListData& data,
                                         const std::string& library_root, std::vector<std::string>& warnings) {
  const std::vector<BuyingListRow>& rows = list.rows();
  std::vector<std::string> pictures(rows.size());
  // A part's rows are together: the part is put together once and drawn in
  // each of its colours.
  std::vector<std::size_t> firsts;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (r == 0 || rows[r].part != rows[r - 1].part) firsts.push_back(r);
  render::GeometryLibrary library(ModelScan::PartFolders(library_root));
  std::atomic<std::size_t> next{0};
  std::mutex mutex;  // for warnings and error
  std::exception_ptr error;
  const auto draw = [&] {
    for (std::size_t k; (k = next++) < firsts.size();) {
      const std::size_t first = firsts[k];
      const PartRecord& part = *rows[first].part;
      // A part file that cannot be read now gives an empty picture.
      const render::FileGeometry* geometry = library.Find(part.file_name);
      const render::Mesh mesh = geometry ? render::BuildMesh(*geometry, library) : render::Mesh{};
      bool complete = !mesh.truncated;
      for (std::size_t r = first; r < rows.size() && rows[r].part == &part; ++r) {
        const render::Image image = render::DrawPicture(mesh, Paint(mesh, rows[r].colour, data), kPictureSize);
        complete = complete && image.complete;
        pictures[r] = render::EncodePng(image);
      }
      if (!complete) {
        const std::lock_guard lock(mutex);
        warnings.push_back("the picture of " + part.file_name + " is drawn in part: its files hold too much");
      }
    }
  };
  // What a thread throws (out of memory) ends the others and is thrown here.
  const auto work = [&] {
    try {
      draw();
    } catch (...) {
      next = firsts.size();
      const std::lock_guard lock(mutex);
      if (!error) error = std::current_exception();
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> threads;
  for (unsigned t = 1; t < std::min<std::size_t>(cores, firsts.size()); ++t) threads.emplace_back(work);
  work();
  threads.clear();
  if (error) std::rethrow_exception(error);
  std::sort(warnings.begin(), warnings.end());  // the same words whichever thread came first
  return pictures;
}

void WritePartsList(const PartsListPage& page, const BuyingListData& data, const std::string& library_root,
                    std::vector<std::string>& warnings, const TextSink& sink) {
  const BuyingListRows rows(data);
  const std::vector<std::string> pictures = DrawRowPictures(rows, data, library_root, warnings);
  WritePartsListHtml(page, data, rows, pictures, sink);
}

BuyingListData MakeBuyingList(const std::string& model_path, const ModelScan& scan, const std::string& library_root,
                              const ColourTable& colours, std::vector<ModelScan::NotFound> not_found) {
  return {model_path,           scan.total_parts(), BuyingList(scan.parts(), library_root),
          std::move(not_found), &scan.colours(),    &colours};
}

std::optional<std::string> WritePartsListFile(const std::string& report_path, const std::string& model_path,
                                              const std::string& model_name, const ModelScan& scan,
                                              const std::string& library_root) {
  const ColourTable colours(library_root);
  const BuyingListData list = MakeBuyingList(model_path, scan, library_root, colours, scan.FilesNotFound().first);
  std::vector<std::string> warnings;  // a picture drawn in part still shows the part
  FileWriter file(report_path);
  if (!file.error())
    WritePartsList({MakeReportHeader(model_path), model_name.empty() ? model_path : model_name}, list, library_root,
                   warnings, [&file](std::string_view piece) { file.Write(piece); });
  return file.Commit();
}

std::optional<std::string> WriteWantedListFile(const std::string& report_path, const std::string& model_path,
                                               const ModelScan& scan, const std::string& library_root) {
  const ColourTable colours(library_root);
  const BuyingListData list = MakeBuyingList(model_path, scan, library_root, colours, {});
  const WantedList wanted = MakeWantedList(list);
  FileWriter file(report_path);
  if (!file.error()) WriteWantedListXml(wanted, list, [&file](std::string_view piece) { file.Write(piece); });
  return file.Commit();
}

}  // namespace kelvanor
