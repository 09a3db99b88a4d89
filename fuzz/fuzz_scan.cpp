// Fuzzes a whole scan: the input is split at "\x00\x01" into a main model,
// two sub-models, two parts, a colour table and an unofficial part of a small
// library, which is then scanned and reported in every format.
#include <cstdlib>
#include <vector>

#include "buying_list.h"
#include "colour_table.h"
#include "export_formats.h"
#include "fuzz_support.h"
#include "model_scan.h"
#include "report_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvanor;
  const char* names[] = {"models/main.ldr",           "models/sub.ldr",          "lib/models/Deep.LDR",
                         "lib/parts/3001.dat",        "lib/parts/s/3001s01.dat", "lib/LDConfig.ldr",
                         "lib/Unofficial/parts/u.dat"};
  std::string_view rest = fuzz::AsText(data, size);
  for (const char* name : names) {
    const auto cut = rest.find(std::string_view("\x00\x01", 2));
    fuzz::WriteFile(name, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 2);
  }
  SilentObserver observer;
  ModelScan scan(fuzz::Folder() + "lib/", fuzz::Folder() + "models/", observer, true);
  if (!scan.Run(fuzz::Folder() + "models/main.ldr")) std::abort();
  // Colours add up to each part's count, and parts to the total, before
  // moved parts are followed and after.
  const ColourTable colours(fuzz::Folder() + "lib/");
  const BuyingListData list{"main.ldr",
                            scan.total_parts(),
                            BuyingList(scan.parts(), fuzz::Folder() + "lib/"),
                            scan.FilesNotFound().first,
                            &scan.colours(),
                            &colours};
  for (const auto* parts : {&scan.parts(), &list.parts}) {
    std::int64_t counted = 0;
    for (const auto& part : *parts) {
      std::int64_t in_colours = 0;
      for (const auto& colour : part.colours) in_colours += colour.count;
      if (in_colours != part.count) std::abort();
      counted += part.count;
    }
    if (counted != scan.total_parts()) std::abort();
  }
  const TextSink ignore = [](std::string_view) {};
  WriteReport({"main.ldr", "now", "Kelvanor", "web", "mail"}, scan.parts(), scan.total_parts(), ignore);
  WriteCsv(list, ignore);
  WriteJson(list, ignore);
  return 0;
}
