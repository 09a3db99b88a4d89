#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "colour_code.h"
#include "file_tree.h"

namespace kelvanor::render {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

/// A colour field that is neither a decimal code nor a direct colour.
inline constexpr ColourId kUnknownColour = ~ColourId{0};
/// Colour 24: the edge colour of the colour 16 stands for.
inline constexpr ColourId kEdgeColour = 24;

/// What one LDraw file draws, as it writes it: its lines, faces and
/// optional lines in its own coordinates, and the files it references.
struct FileGeometry {
  struct Reference {
    std::string name;
    ColourId colour;
    float m[12];  ///< x y z a b c d e f g h i, as the line gives them
  };
  struct Edge {
    ColourId colour;
    Vec3 p[2];
  };
  struct Face {  ///< a triangle; a quad is two
    ColourId colour;
    Vec3 p[3];
  };
  struct OptionalLine {
    ColourId colour;
    Vec3 p[2];
    Vec3 control[2];
  };
  std::vector<Reference> references;
  std::vector<Edge> edges;
  std::vector<Face> faces;
  std::vector<OptionalLine> optional_lines;
  bool truncated = false;  ///< it held more than kMostPrimitives; the rest is left out

  /// Reads one line; lines of other types, and lines whose numbers are not
  /// all finite, add nothing.
  void AddLine(std::string_view line);
  std::size_t size() const { return references.size() + edges.size() + faces.size() + optional_lines.size(); }
};

/// The most lines, faces and references kept of one file.
inline constexpr std::size_t kMostPrimitives = 1'000'000;

/// Reads a file's geometry; an unreadable file gives none.
FileGeometry ReadGeometry(const std::string& path);
FileGeometry ReadGeometry(LineReader& reader);

/// The files of a library's part folders, each read when first asked for
/// and kept while they fit in a budget of memory: past it, files no one
/// holds are dropped, the least lately used first, and read again when
/// asked for again. Threads may ask at once.
class GeometryLibrary {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

  /// The folders in the order a name is looked for; their trees must
  /// outlive the library.
  explicit GeometryLibrary(std::vector<TreeFolder> folders, std::size_t budget = kDefaultBudget);
  /// The same for folders on disk, each ending in "/".
  explicit GeometryLibrary(const std::vector<std::string>& folders, std::size_t budget = kDefaultBudget);

  /// The file a reference names ("\" as "/", any letter case), or null
  /// when no folder holds it.
  std::shared_ptr<const FileGeometry> Find(std::string_view name);

  /// The memory the files kept take, about.
  std::size_t held() const;

 private:
  struct Entry {
    std::once_flag read;
    std::shared_ptr<const FileGeometry> geometry;  // null when not found
    std::size_t bytes = 0;
    std::uint64_t used = 0;  // when last asked for
    bool counted = false;    // in held_
  };
  void DropUnused(const Entry* keep);

  std::unique_ptr<FolderTree> own_tree_;  // for folders given by path
  std::vector<TreeFolder> folders_;
  const std::size_t budget_;
  mutable std::mutex mutex_;                                         // guards what follows
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;  // by lower-cased name with "/"
  std::size_t held_ = 0;
  std::uint64_t clock_ = 0;
};

}  // namespace kelvanor::render
