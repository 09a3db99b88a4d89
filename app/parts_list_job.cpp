/*
 * Gives colour codes their RGBA, and draws one picture per buying-list row on every core within a
 * time budget, keeping each Base64 PNG in a scratch file. It then draws the model's pictures,
 * reusing meshes kept from the row pictures, and writes the HTML page or the wanted-list XML
 * through FileWriter. RowPictures::Draw must run before Append, left_out() or meshes() are used.
 * Meshes are kept and found again under MeshKey, so both drawings name a part the same way.
 */
#include "parts_list_job.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "bricklink.h"
#include "buying_list.h"
#include "model_pictures.h"
#include "model_scan.h"
#include "picture.h"
#include "report_job.h"
#include "safe_file.h"
#include "scratch_file.h"
#include "text.h"

namespace kelvanor {
namespace {

// Codes LDConfig.ldr does not define are drawn in a neutral grey.
constexpr render::Rgba kUnknownFace{160, 165, 169, 255};
constexpr render::Rgba kUnknownEdge{51, 51, 51, 255};

// Only "#RRGGBB" with hex digits in either case is read; any other length, a missing '#' or a bad
// digit gives otherwise. For example, "#FF0000" gives 0xFF0000, that is {255, 0, 0, 255}.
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
  // Alpha is 255 here; RgbaOf replaces it for faces.
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
          255};
}

}  // namespace

// Names differing only in letter case or slash direction give the same key.
std::string MeshKey(std::string_view name) {
  std::string key = text::ToLower(text::DecodeFileText(name));
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

render::Rgba RgbaOf(ColourId code, bool edge, const BuyingListData& data) {
  // The unknown code skips the lookup; it and codes LDConfig lacks get the grey.
  const auto definition = code == render::kUnknownColour ? std::nullopt : data.colours->Find(*data.codes, code);
  if (!definition) return edge ? kUnknownEdge : kUnknownFace;
  if (edge) return ParseRgb(definition->edge, kUnknownEdge);
  render::Rgba face = ParseRgb(definition->value, kUnknownFace);
  // The definition's alpha is clamped to 0..255; edges stay opaque.
  face.a = static_cast<std::uint8_t>(std::clamp(definition->alpha, 0, 255));
  return face;
}

// One colour per entry of mesh.colours, in the same order, so indexes match.
std::vector<render::Rgba> Paint(const render::Mesh& mesh, const BuyingListData& data) {
  std::vector<render::Rgba> paint;
  for (const render::Mesh::Colour& c : mesh.colours) paint.push_back(RgbaOf(c.code, c.edge, data));
  return paint;
}

bool RowPictures::Draw(const BuyingListRows& list, const BuyingListData& data, const Library& library,
                       DrawObserver* observer, std::chrono::steady_clock::duration budget,
                       std::vector<std::string>& warnings) {
  const std::vector<BuyingListRow>& rows = list.rows();
  // Each row gets an (offset, size) pair; size 0 means no picture, and Append then writes empty_.
  where_.assign(rows.size(), {0, 0});
  empty_ = Base64(render::EncodePng(render::DrawPicture({}, {}, kPictureSize)));
  // A part's rows are together: the part is put together once and drawn in
  // its colours at once, a few dozen at a time, so that a part in many
  // colours keeps every core busy and the progress moving.
  constexpr std::size_t kMostColoursAtOnce = 32;
  struct Job {
    std::size_t first, end;  // rows
    std::size_t part;        // into parts
  };
  // A part's mesh, put together by its first job to run and kept while its
  // other jobs may need it.
  struct Part {
    std::once_flag built;
    std::shared_ptr<const render::Mesh> mesh;
    std::atomic<std::size_t> jobs_left{0};
  };
  std::vector<Job> jobs;
  // A job starts at a new part or after 32 rows of the same part. For example, 70 rows of part A
  // then 3 of B give jobs at rows 0, 32 and 64 (part 0) and 70 (part 1).
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const bool new_part = r == 0 || rows[r].part != rows[r - 1].part;
    if (new_part || r - jobs.back().first == kMostColoursAtOnce)
      jobs.push_back({r, 0, new_part ? (jobs.empty() ? 0 : jobs.back().part + 1) : jobs.back().part});
  }
  // A job ends where the next begins; the last ends at the final row.
  for (std::size_t k = 0; k < jobs.size(); ++k) jobs[k].end = k + 1 < jobs.size() ? jobs[k + 1].first : rows.size();
  std::deque<Part> parts(jobs.empty() ? 0 : jobs.back().part + 1);
  // The count lets the part's last finishing job hand its mesh to Keep.
  for (const Job& job : jobs) ++parts[job.part].jobs_left;
  const auto deadline = std::chrono::steady_clock::now() + budget;
  render::GeometryLibrary files(library.PartFolders());
  std::atomic<std::size_t> next{0}, drawn{0}, left_out{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;  // for scratch_, where_, warnings and error
  std::exception_ptr error;
  const auto draw_part = [&](const Job& job) {
    const std::size_t first = job.first, end = job.end;
    Part& work = parts[job.part];
    // The mesh is let go with the part's last job, whatever happens: kept
    // for the model's picture while there is room.
    struct Done {
      Part& part;
      RowPictures& pictures;
      const PartRecord& record;
      std::mutex& mutex;
      ~Done() {
        if (--part.jobs_left != 0 || !part.mesh) return;
        const std::lock_guard lock(mutex);
        pictures.Keep(record.file_name, std::move(part.mesh));
      }
    } done{work, *this, *rows[first].part, mutex};
    // Past the deadline the rows are only counted; their size stays 0, so they show the empty
    // picture.
    if (std::chrono::steady_clock::now() >= deadline) {
      left_out += end - first;
      return;
    }
    const PartRecord& part = *rows[first].part;
    // Only the first job of a part to get here builds the mesh; its other jobs wait for it.
    std::call_once(work.built, [&] {
      // A part file that cannot be read now gives an empty picture.
      const auto geometry = files.Find(part.file_name);
      work.mesh = std::make_shared<const render::Mesh>(geometry ? render::BuildMesh(*geometry, files) : render::Mesh{});
    });
    const render::Mesh& mesh = *work.mesh;
    std::vector<render::PartColour> colours;
    for (std::size_t r = first; r < end; ++r)
      colours.push_back({RgbaOf(rows[r].colour, false, data), RgbaOf(rows[r].colour, true, data)});
    // A mesh cut short makes every picture of this job incomplete.
    bool complete = !mesh.truncated;
    render::DrawPictures(mesh, Paint(mesh, data), colours, kPictureSize,
                         [&](std::size_t k, const render::Image& image) {
                           complete = complete && image.complete;
                           const std::string picture = Base64(render::EncodePng(image));
                           const std::lock_guard lock(mutex);
                           // scratch_ and where_ are shared by all threads, hence the lock.
                           where_[first + k] = {scratch_.Append(picture), static_cast<std::uint32_t>(picture.size())};
                           ++drawn;
                         });
    if (!complete) {
      const std::lock_guard lock(mutex);
      warnings.push_back("the picture of " + part.file_name + " is drawn in part: its files hold too much");
    }
  };
  // What a thread throws (out of memory, a full disk) ends the others and
  // is thrown here.
  const auto work = [&](bool tells) {
    try {
      for (std::size_t k; !stop && (k = next++) < jobs.size();) {
        draw_part(jobs[k]);
        if (tells && observer) {
          observer->ShowPictureCount(drawn, rows.size());
          // Every thread stops before its next job.
          if (!observer->KeepGoing()) stop = true;
        }
      }
    } catch (...) {
      stop = true;
      const std::lock_guard lock(mutex);
      // Only the first exception is kept.
      if (!error) error = std::current_exception();
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> threads;
  // The calling thread works too, so there are at most cores − 1 more threads, and no more than
  // jobs − 1.
  for (unsigned t = 1; t < std::min<std::size_t>(cores, jobs.size()); ++t) threads.emplace_back(work, false);
  if (observer) observer->ShowPictureCount(0, rows.size());
  work(true);
  // Clearing the jthreads joins them, so error and stop are final before they are read.
  threads.clear();
  if (error) std::rethrow_exception(error);
  // Stopped by the observer: no counts or warnings are added.
  if (stop) return false;
  if (observer) observer->ShowPictureCount(drawn, rows.size());
  left_out_ = left_out;
  if (left_out_ > 0)
    warnings.push_back(std::to_string(left_out_) + " of " + std::to_string(rows.size()) +
                       " pictures left out: drawing them all would have taken too long");
  // The same words whichever thread came first, once for a part drawn in
  // several jobs.
  std::sort(warnings.begin(), warnings.end());
  warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
  return true;
}

void RowPictures::Keep(const std::string& file_name, std::shared_ptr<const render::Mesh> mesh) {
  // Counted from capacities, as the model drawing counts its own meshes.
  const std::size_t bytes = mesh->triangles.capacity() * sizeof(render::Mesh::Triangle) +
                            mesh->lines.capacity() * sizeof(render::Mesh::Line) +
                            mesh->optional_lines.capacity() * sizeof(render::Mesh::OptionalLine);
  // Past kMostKeptMeshBytes the mesh is dropped; try_emplace keeps the first mesh given for a key.
  if (kept_bytes_ + bytes > kMostKeptMeshBytes) return;
  kept_bytes_ += bytes;
  kept_.try_emplace(MeshKey(file_name), std::move(mesh));
}

void RowPictures::Append(std::size_t row, std::string& out) {
  const auto [offset, size] = where_[row];
  if (size == 0)
    out += empty_;
  else
    scratch_.Read(offset, size, out);
}

bool WritePartsList(PartsListPage page, const BuyingListData& data, const Library& library,
                    std::vector<std::string>& warnings, const TextSink& sink, DrawObserver* observer,
                    std::chrono::steady_clock::duration budget) {
  const BuyingListRows rows(data);
  RowPictures pictures;
  // False only when the observer stopped the drawing.
  if (!pictures.Draw(rows, data, library, observer, budget, warnings)) return false;
  page.pictures_left_out = pictures.left_out();
  try {
    // The model gets its own fixed budget, and finds the row pictures' meshes by MeshKey.
    page.model = DrawModelPictures(data.model_path, library, data, kModelPictureBudget, warnings, &pictures.meshes());
  } catch (const std::bad_alloc&) {
    // The page is whole without them.
    page.model = {};
    // left_out marks that the pictures are missing for want of memory.
    page.model.left_out = true;
    warnings.push_back("the pictures of the model are left out: there is not enough memory to draw them");
  }
  WritePartsListHtml(
      page, data, rows, [&](std::size_t row, std::string& out) { pictures.Append(row, out); }, sink);
  return true;
}

BuyingListData MakeBuyingList(const std::string& model_path, const ModelScan& scan, const Library& library,
                              const ColourTable& colours, std::vector<ModelScan::NotFound> not_found) {
  return {model_path,           scan.total_parts(), BuyingList(scan.parts(), library),
          std::move(not_found), &scan.colours(),    &colours};
}

PartsListFileResult WritePartsListFile(const std::string& report_path, const std::string& model_path,
                                       const std::string& model_name, const ModelScan& scan, const Library& library,
                                       DrawObserver* observer) {
  const ColourTable colours(library);
  const BuyingListData list = MakeBuyingList(model_path, scan, library, colours, scan.FilesNotFound().first);
  std::vector<std::string> warnings;  // a picture drawn in part still shows the part
  FileWriter file(report_path);
  // When the file cannot be opened, whatever Commit gives is returned.
  if (file.error()) return {file.Commit(), false};
  try {
    if (!WritePartsList(
            {MakeReportHeader(model_path), model_name.empty() ? model_path : model_name}, list, library, warnings,
            [&file](std::string_view piece) { file.Write(piece); }, observer))
      return {std::nullopt, true};  // the old file stays as it was
  } catch (const std::runtime_error& e) {
    return {e.what(), false};  // the temporary file of the pictures failed
  }
  return {file.Commit(), false};
}

std::optional<std::string> WriteWantedListFile(const std::string& report_path, const std::string& model_path,
                                               const ModelScan& scan, const Library& library) {
  const ColourTable colours(library);
  const BuyingListData list = MakeBuyingList(model_path, scan, library, colours, {});
  const WantedList wanted = MakeWantedList(list);
  FileWriter file(report_path);
  // Commit runs even when the writer failed, and its result is returned.
  if (!file.error()) WriteWantedListXml(wanted, list, [&file](std::string_view piece) { file.Write(piece); });
  return file.Commit();
}

}  // namespace kelvanor
