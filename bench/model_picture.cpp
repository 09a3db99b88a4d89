// Times the pictures of a model on its parts list alone (the model's and
// its sub-models'), after the scan they need: seconds for the scan, seconds
// for the pictures, and what they say.
// Usage: model_picture LIBRARY MODEL
#include <chrono>
#include <cstdio>
#include <string>

#include "colour_table.h"
#include "model_pictures.h"
#include "model_scan.h"
#include "parts_list_job.h"
#include "report_job.h"

int main(int argc, char** argv) {
  using namespace kelvanor;
  using Clock = std::chrono::steady_clock;
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_picture LIBRARY MODEL\n");
    return 2;
  }
  const std::string model = argv[2];
  const auto library = Library::Folder(WithTrailingSlash(argv[1]), ModelFolder(model));
  const auto start = Clock::now();
  SilentObserver silent;
  ModelScan scan(*library, silent, true);
  scan.Run(model);
  const ColourTable colours(*library);
  const BuyingListData data = MakeBuyingList(model, scan, *library, colours, {});
  const auto scanned = Clock::now();
  std::vector<std::string> warnings;
  const ModelPictures pictures = DrawModelPictures(model, *library, data, kModelPictureBudget, warnings);
  const auto drawn = Clock::now();
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("scan %.3f s, pictures %.3f s: model picture %zu bytes%s, %zu sub-models\n", seconds(scanned - start),
              seconds(drawn - scanned), pictures.model_png.size(), pictures.model_complete ? "" : " (in part)",
              pictures.sub_models.size());
  for (const std::string& warning : warnings) std::printf("  %s\n", warning.c_str());
  return 0;
}
