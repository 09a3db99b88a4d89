#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model_line.h"
#include "scan_observer.h"

namespace kelvanor {

/// Every distinct reference token of a scan, kept once and named by number.
class TokenTable {
 public:
  std::uint32_t Intern(std::string_view token);
  const std::string& Text(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
};

/// One model inside a file: the whole of a plain file, or one embedded
/// file of a multi-part file.
struct ModelSection {
  std::string name;                       ///< as "0 FILE" names it; "" in a plain file
  std::optional<CommentText> first_line;  ///< what its first line gives as a name; none without lines
  std::vector<std::uint32_t> references;  ///< the reference tokens, in order
};

/// A model file as the scan needs it. A file with at least one "0 FILE"
/// line is multi-part: its sections are its embedded files, and lines
/// before the first "0 FILE" line belong to none. Lines of "0 !DATA" blocks
/// are never model lines.
struct ModelFile {
  bool multi_part = false;
  std::vector<ModelSection> sections;  ///< at least one
};

/// Reads the model file at path (a file that cannot be opened reads as
/// empty). The observer is asked to go on before every line is read; false
/// when it said stop.
bool ReadModelFile(const std::string& path, TokenTable& tokens, ScanObserver& observer, ModelFile& file);

}  // namespace kelvanor
