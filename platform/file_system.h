#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The file system as the program needs it, one implementation per system
// (file_system_posix.cpp, file_system_windows.cpp). Paths are UTF-8 with "/"
// between folders ("\" too on Windows).
namespace kelvanor::fs {

/// What a path names, links followed.
enum class Kind : unsigned char { kFile, kFolder, kOther, kUnknown };

/// The same for every path that leads to one file: its device (volume) and
/// its number there.
struct Identity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  auto operator<=>(const Identity&) const = default;
};

/// The file or folder a path names, or nothing when it cannot be looked at.
std::optional<Identity> IdentityOf(const std::string& path);

/// What a path names, or nothing when there is nothing there (or it cannot
/// be looked at).
std::optional<Kind> KindOf(const std::string& path);

/// Whether c stands between folders in a path: "/", and "\" on Windows.
bool IsSeparator(char c);

/// How many characters of path name the root it starts from: "/" on POSIX;
/// "C:/", "//server/share/" or "/" on Windows; 0 for a relative path.
std::size_t RootLength(std::string_view path);

enum class Listed { kListed, kMissing, kUnlistable };
/// Calls each with the name and kind (kUnknown for links and what the
/// listing does not say) of every entry of a folder but "." and "..".
Listed ListFolder(const std::string& path, const std::function<void(std::string name, Kind kind)>& each);

/// Files read by number, as the system gives them.
int OpenForReading(const std::string& path);  ///< -1 when it cannot be opened
/// Bytes read into buffer, 0 at the end, -1 on an error (errno says which).
std::int64_t Read(int file, char* buffer, std::size_t size);
/// The same at offset, leaving the file's position alone: threads may read
/// one file at once.
std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset);
void Close(int file);
/// The size of an open regular file, or nothing for anything else.
std::optional<std::uint64_t> RegularFileSize(int file);

}  // namespace kelvanor::fs
