#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvanor::testing {

/// A fresh folder under the system's temporary folder, removed with its
/// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder's path, ending in "/".
  const std::string& path() const { return path_; }

  /// Writes a file (creating its folders) and returns its full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;

  /// Creates a folder (and its parents) and returns its full path with "/".
  std::string MakeDir(std::string_view relative) const;

  /// The contents of a file, or "<missing>" when it cannot be read.
  std::string Read(std::string_view relative) const;

  /// Names of the entries directly in a folder, sorted.
  std::string List(std::string_view relative = "") const;

 private:
  std::string path_;
};

/// A reference line to the named file, as editors write it.
std::string Ref(std::string_view name);

/// The system's words for a file written in a folder that is not there.
std::string MissingFolderWords();

/// Sets an environment variable for this process, or removes it.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

/// Joins lines, ending each with CR LF as LDraw library files do.
std::string CrLf(std::initializer_list<std::string_view> lines);
/// Joins lines, ending each with LF.
std::string Lf(std::initializer_list<std::string_view> lines);

}  // namespace kelvanor::testing
