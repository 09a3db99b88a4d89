#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvanor::testing {

/// One entry of a zip archive written for a test.
struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;  ///< compressed as LDraw's archives are, else stored
  /// A size the directory claims instead of the true one (a zip bomb's).
  std::optional<std::uint64_t> claimed_size = {};
};

/// A zip archive of the entries, as bytes.
std::string MakeZip(const std::vector<ZipEntry>& entries);

}  // namespace kelvanor::testing
