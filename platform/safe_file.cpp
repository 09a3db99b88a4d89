#include "safe_file.h"

namespace kelvanor {

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view contents) {
  FileWriter writer(path);
  writer.Write(contents);
  return writer.Commit();
}

}  // namespace kelvanor
