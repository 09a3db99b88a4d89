#pragma once

// What the scan tests compare: the part table and the models read, as text.
#include <string>
#include <vector>

#include "model_scan.h"

namespace kelvanor::testing {

/// "name xcount" for every entry, in table order, joined by ", ".
inline std::string TableText(const ModelScan& scan) {
  std::string out;
  for (const auto& p : scan.parts()) out += (out.empty() ? "" : ", ") + p.file_name + " x" + std::to_string(p.count);
  return out;
}

/// The models read, with the fixture folder's path taken off the front.
inline std::vector<std::string> ModelsReadBelow(const ModelScan& scan, const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& read : scan.ModelsRead()) names.push_back(read.substr(folder.size()));
  return names;
}

}  // namespace kelvanor::testing
