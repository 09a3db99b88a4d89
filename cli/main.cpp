// kelvanor-cli: the parts list of an LDraw model, written without a window.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "bricklink.h"
#include "build_info.h"
#include "buying_list.h"
#include "colour_table.h"
#include "console.h"
#include "export_formats.h"
#include "library_root.h"
#include "library_setting.h"
#include "model_scan.h"
#include "parts_list_job.h"
#include "progress_line.h"
#include "report_job.h"
#include "safe_file.h"
#include "settings.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "kelvanor-cli: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvanor;
  std::setlocale(LC_TIME, "");  // the report's date follows the user's locale
  console::Prepare();

  CLI::App app{
      "Writes the parts list of an LDraw model: every part it and its sub-models use,\n"
      "counted, described and sorted by name, by part number and by count.",
      "kelvanor-cli"};
  std::string library, output, format = "text", model;
  std::vector<std::string> search_dirs;
  bool quiet = false, print_search_folders = false;
  app.add_option("-L,--library", library,
                 "LDraw library folder, or its zip archive (default: $LDRAWDIR, else BaseDirectory in ldraw.ini)")
      ->type_name("DIR");
  app.add_option("--search-dir", search_dirs,
                 "Also look for parts in DIR (and its parts/ and p/), after the library and the folders\n"
                 "of $LDRAWSEARCH or [LDrawSearch] in ldraw.ini; may be given more than once")
      ->type_name("DIR")
      ->expected(1)
      ->take_all();
  app.add_flag("--print-search-folders", print_search_folders,
               "Print the folders searched for parts, in order, each with where it came from, and exit");
  app.add_option("-o,--output", output, "Write the report to FILE instead of standard output")->type_name("FILE");
  app.add_option("-f,--format", format,
                 "Report format: text (default), or the buying list (each part in each colour) as csv, json,\n"
                 "html (a parts list with a picture of every part, in one file) or bricklink (a wanted list\n"
                 "to upload to BrickLink, in its part and colour numbers)")
      ->check(CLI::IsMember({"text", "csv", "json", "html", "bricklink"}))
      ->type_name("FORMAT");
  app.add_flag("-q,--quiet", quiet, "Show no progress line");
  app.add_option("MODEL", model, "The model file (.ldr, .dat or .mpd)");
  app.set_version_flag("--version", std::string("kelvanor-cli ") + build::kVersion);
  try {
    // As UTF-8 whatever the system's code page; CLI11 wants them last first.
    std::vector<std::string> arguments = console::Arguments(argc, argv);
    arguments.erase(arguments.begin());
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
    if (model.empty() && !print_search_folders) throw CLI::RequiredError("MODEL");
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }

  const std::vector<std::string> ini_files = CliIniFiles(Environment);
  const auto root =
      CliLibraryRoot(library.empty() ? std::nullopt : std::optional<std::string>(library), ini_files, Environment);
  if (!root) {
    return Fail(
        "no LDraw library folder: give --library DIR, set LDRAWDIR, or set BaseDirectory in section [LDraw] of " +
            LDrawIniPath(),
        kExitUsage);
  }
  if (!model.empty())
    if (auto error = CannotRead(model)) return Fail(*error, kExitFailure);
  std::string library_error;
  const auto opened = OpenLibrary(
      {root->root, root->origin, model.empty() ? std::nullopt : std::optional<std::string>(ModelFolder(model)),
       ini_files, search_dirs, Environment},
      library_error);
  if (!opened) return Fail(library_error, kExitFailure);
  if (print_search_folders) {
    std::fputs(SearchFoldersText(*opened).c_str(), stdout);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : kExitFailure;
  }

  try {
    SilentObserver silent;
    std::unique_ptr<ProgressLine> progress;
    if (!quiet && console::IsTerminal(stderr)) progress = std::make_unique<ProgressLine>(stderr, model);
    // The buying list (CSV, JSON, HTML) counts parts by colour; the text report
    // does not need to.
    const bool buying_list = format != "text";
    ModelNameKeeper observer(progress ? static_cast<ScanObserver&>(*progress) : silent);
    // JSON, HTML and the wanted list give parts their BrickLink numbers,
    // which parts' headers may hold.
    const HeaderKeywords keywords =
        format == "csv" || !buying_list ? HeaderKeywords::kSkip : HeaderKeywords::kBricklink;
    ModelScan scan(*opened, observer, buying_list, keywords);
    scan.Run(model);
    // The parts list with pictures shows on the line while they are drawn.
    if (format != "html") progress.reset();
    // JSON and HTML list every file not found; the warning names the first few.
    auto not_found = scan.FilesNotFound(format == "json" || format == "html" ? SIZE_MAX : kNotFoundNamed);
    if (not_found.files > 0) std::fprintf(stderr, "kelvanor-cli: %s\n", NotFoundSummary(not_found).c_str());

    BuyingListData list;
    ColourTable colours;
    if (buying_list) {
      colours = ColourTable(*opened);
      list = MakeBuyingList(model, scan, *opened, colours, std::move(not_found.first));
    }
    WantedList wanted;
    if (format == "bricklink") wanted = MakeWantedList(list);
    // Every format goes out as it is made.
    std::vector<std::string> warnings;
    const auto write = [&](const TextSink& sink) {
      if (format == "csv")
        WriteCsv(list, sink);
      else if (format == "json")
        WriteJson(list, sink);
      else if (format == "bricklink")
        WriteWantedListXml(wanted, list, sink);
      else if (format == "html")
        WritePartsList({MakeReportHeader(model), observer.name().empty() ? model : observer.name()}, list, *opened,
                       warnings, sink, progress.get());
      else
        WriteReport(MakeReportHeader(model), scan.parts(), scan.total_parts(), sink);
    };
    if (!output.empty()) {
      FileWriter file(output);
      if (!file.error()) write([&file](std::string_view piece) { file.Write(piece); });
      progress.reset();
      if (auto error = file.Commit()) return Fail(*error, kExitFailure);
    } else {
      bool written = true;
      write([&written](std::string_view piece) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
      });
      progress.reset();
      if (!written || std::fflush(stdout) != 0)
        return Fail(std::string("standard output: ") + std::strerror(errno), kExitFailure);
    }
    // What the wanted list could not map is said even with --quiet.
    if (format == "bricklink") warnings.insert(warnings.begin(), WantedListSummary(wanted, list));
    for (const std::string& warning : warnings) std::fprintf(stderr, "kelvanor-cli: %s\n", warning.c_str());
    // Done. Ending here frees the scan's memory in one go, faster than
    // taking it apart piece by piece on the way out of main.
    std::exit(EXIT_SUCCESS);
  } catch (const std::runtime_error& e) {
    return Fail(e.what(), kExitFailure);  // the temporary file of the pictures failed
  } catch (const std::bad_alloc&) {
    // The scan and any half-written report are gone by now; a replaced
    // file keeps its old text.
    return Fail(kOutOfMemory, kExitFailure);
  }
}
