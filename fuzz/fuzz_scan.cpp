// Fuzzes a whole scan: the input is split at "\x00\x01" into a main model,
// two sub-models and two parts of a small library, which is then scanned and
// reported in every format.
#include <cstdlib>
#include <vector>

#include "export_formats.h"
#include "fuzz_support.h"
#include "model_scan.h"
#include "report_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvanor;
  const char* names[] = {"models/main.ldr", "models/sub.ldr", "lib/models/Deep.LDR", "lib/parts/3001.dat",
                         "lib/parts/s/3001s01.dat"};
  std::string_view rest = fuzz::AsText(data, size);
  for (const char* name : names) {
    const auto cut = rest.find(std::string_view("\x00\x01", 2));
    fuzz::WriteFile(name, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 2);
  }
  SilentObserver observer;
  ModelScan scan(fuzz::Folder() + "lib/", fuzz::Folder() + "models/", observer);
  if (!scan.Run(fuzz::Folder() + "models/main.ldr")) std::abort();
  std::int64_t counted = 0;
  for (const auto& part : scan.parts()) counted += part.count;
  if (counted != scan.total_parts()) std::abort();
  FormatReport({"main.ldr", "now", "Kelvanor", "web", "mail"}, scan.parts(), scan.total_parts());
  FormatCsv(scan.parts());
  FormatJson("main.ldr", scan.parts(), scan.total_parts());
  return 0;
}
