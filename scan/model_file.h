#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model_line.h"
#include "scan_observer.h"

namespace kelvanor {

/// Every distinct reference token of a scan, kept once and named by number.
/// Looked up once for every reference line read, so it is a flat table.
class TokenTable {
 public:
  std::uint32_t Intern(std::string_view token);
  std::string_view Text(std::uint32_t id) const {
    return std::string_view(chars_).substr(starts_[id], starts_[id + 1] - starts_[id]);
  }
  std::size_t size() const { return starts_.size() - 1; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  void Grow();

  std::string chars_;                     // every token's text, one after another
  std::vector<std::uint32_t> starts_{0};  // where token k starts in chars_; one more at the end
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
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
