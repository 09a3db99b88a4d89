#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "file_tree.h"
#include "search_folders.h"
#include "zip_tree.h"

namespace kelvanor {

/// A run's LDraw library: the places a reference is looked for, in order,
/// and the trees that hold them: folders on disk, or zip archives. First
/// models/, parts/, parts/s/, p/, p/48/ of the library, then the model's own
/// folder, then the unofficial parts (Unofficial/parts/, parts/s/, p/,
/// p/48/), then the user's own folders (each itself, then its parts/ and p/
/// when they are there).
class Library {
 public:
  struct Place {
    TreeFolder where;
    bool sub_model;      ///< files here are models to read, not parts to count
    std::string shown;   ///< the folder as the user knows it
    std::string origin;  ///< what made it searched
  };
  /// A folder the user named that is not searched, and why.
  struct LeftOut {
    std::string folder;
    std::string origin;
    std::string why;
  };
  struct Options {
    std::string root;                      ///< the library folder, or a zip archive of it
    std::string root_origin;               ///< where the root came from ("" when nobody asks)
    std::optional<std::string> model_dir;  ///< ends in "/", or "" for the current folder
    std::vector<SearchEntry> extra;        ///< the user's own folders, in order
    std::optional<std::string> home;       ///< for <HOMEDIR>
  };

  /// The library opts names. A root that is a file is read as a zip archive:
  /// LDraw's complete.zip (its top folder ldraw/) or one with parts/ and p/
  /// at its top, and an ldrawunf.zip beside it holds the unofficial parts.
  /// Nothing, with error saying why, when such an archive cannot be read.
  static std::unique_ptr<Library> Open(const Options& opts, std::string& error);
  /// A library folder with no more than its own places, for tools and tests.
  static std::unique_ptr<Library> Folder(const std::string& root, std::optional<std::string> model_dir = {});

  const std::vector<Place>& places() const { return places_; }
  const std::vector<LeftOut>& left_out() const { return left_out_; }
  /// The places that hold parts, in the order a part is looked for.
  std::vector<TreeFolder> PartFolders() const;
  /// The part folders of a library folder on disk, in order: the official
  /// and the unofficial ones.
  static std::vector<std::string> PartFolderPaths(const std::string& root);
  /// The library's colour table, LDConfig.ldr, or nothing.
  std::unique_ptr<LineReader> OpenColourTable() const;

 private:
  Library() = default;
  void AddPlace(FileTree& tree, std::string folder, bool sub_model, std::string origin);
  void AddUserFolder(const std::string& folder, const std::string& origin);

  std::vector<std::unique_ptr<ZipTree>> zips_;
  std::unique_ptr<FolderTree> disk_;
  TreeFolder root_{nullptr, {}};
  std::vector<Place> places_;
  std::vector<LeftOut> left_out_;
  std::vector<fs::Identity> searched_;  // the folders on disk searched so far
};

}  // namespace kelvanor
