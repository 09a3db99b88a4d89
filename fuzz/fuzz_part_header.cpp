// Fuzzes the reading of a part file's description and BFC certification.
#include <cstdlib>

#include "fuzz_support.h"
#include "part_header.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = kelvanor::fuzz::WriteFile("part.dat", kelvanor::fuzz::AsText(data, size));
  const auto header = kelvanor::ReadPartHeader(path, "part.dat", kelvanor::HeaderKeywords::kBricklink);
  if (!header) std::abort();  // the file is there and readable
  // Descriptions are valid UTF-8 whatever the bytes were.
  if (kelvanor::text::DecodeFileText(header->description) != header->description) std::abort();
  return 0;
}
