// Fuzzes the reading of a library's zip archive: the input is the archive,
// whose directory is read, then the entries a library looks for are found
// and read to their end.
#include <cstdlib>

#include "fuzz_support.h"
#include "zip_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvanor;
  std::string error;
  const auto tree = ZipTree::FromMemory(fuzz::AsText(data, size), 0, error);
  if (tree == nullptr) {
    if (error.empty()) std::abort();  // a refusal says why
    return 0;
  }
  for (const char* folder : {"", "ldraw/", "parts/", "ldraw/parts/", "P/"}) {
    (void)tree->HasFolder(folder);
    for (const char* name : {"a.dat", "s\\b.dat", "LDConfig.ldr", "../a.dat"}) {
      const auto file = tree->Find(folder, name);
      if (!file) continue;
      if (file->number >= tree->end_number()) std::abort();
      const auto reader = tree->Open(*file, 64);
      std::string_view line;
      std::size_t bytes = 0;
      while (reader->ReadLine(line)) bytes += line.size();
      if (bytes > ZipTree::kLargestEntry) std::abort();  // never more than an entry may hold
    }
  }
  return 0;
}
