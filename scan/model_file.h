#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_code.h"
#include "line_reader.h"
#include "model_line.h"
#include "scan_observer.h"
#include "string_table.h"

namespace kelvanor {

/// One model inside a file: the whole of a plain file, or one embedded
/// file of a multi-part file.
struct ModelSection {
  std::string name;                       ///< as "0 FILE" names it; "" in a plain file
  std::optional<CommentText> first_line;  ///< what its first line gives as a name; none without lines
  std::vector<std::uint32_t> references;  ///< the reference tokens, in order
  std::vector<ColourId> colours;          ///< each reference's colour, when colours are read
};

/// A model file as the scan needs it. A file with at least one "0 FILE"
/// line is multi-part: its sections are its embedded files, and lines
/// before the first "0 FILE" line belong to none. Lines of "0 !DATA" blocks
/// are never model lines.
struct ModelFile {
  bool multi_part = false;
  std::vector<ModelSection> sections;  ///< at least one
};

/// Told of a large plain file's references as it is read, so that work on
/// them can go on beside the reading.
class ReadAlong {
 public:
  virtual ~ReadAlong() = default;
  /// The section's first count references and their colours are read, and
  /// stay where they are until Stop; their tokens are below tokens.
  virtual void Read(const ModelSection& section, std::size_t count, std::size_t tokens) = 0;
  /// The lists may move from now on: nothing more is read along.
  virtual void Stop() = 0;
};

/// Reads the model file at path (a file that cannot be opened reads as
/// empty), its names into tokens and, unless colours is null, its colours
/// into colours. The observer is asked to go on before every line is read;
/// false when it said stop. along, unless null, is told of the references
/// of a large plain file as they are read.
bool ReadModelFile(const std::string& path, StringTable& tokens, ColourCodes* colours, ScanObserver& observer,
                   ModelFile& file, ReadAlong* along = nullptr);
/// The same, read from reader.
bool ReadModelFile(LineReader& reader, StringTable& tokens, ColourCodes* colours, ScanObserver& observer,
                   ModelFile& file, ReadAlong* along = nullptr);

}  // namespace kelvanor
