#include "temp_dir.h"

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>

#include "windows_text.h"
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace kelvanor::testing {

TempDir::TempDir() {
  // A new folder of a random name, made by us alone.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = fs::temp_directory_path() / ("kelvanor-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
      path_ = path.generic_string() + "/";
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

std::string MissingFolderWords() {
#ifdef _WIN32
  return win::ErrorText(ERROR_PATH_NOT_FOUND);
#else
  return "No such file or directory";
#endif
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // Folders a test made read-only must be writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path full = fs::path(path_) / relative;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::string TempDir::MakeDir(std::string_view relative) const {
  const fs::path full = fs::path(path_) / relative;
#ifdef _WIN32
  // Folder by folder, in the long form: the standard library's own calls
  // stop at 260 characters.
  const std::string whole = path_ + std::string(relative);
  for (std::size_t at = path_.size(); at <= whole.size(); ++at) {
    if (at == whole.size() || whole[at] == '/' || whole[at] == '\\')
      CreateDirectoryW(win::WidePath(whole.substr(0, at)).c_str(), nullptr);
  }
#else
  fs::create_directories(full);
#endif
  return full.string() + "/";
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

std::string TempDir::List(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path_) / relative))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

namespace {
std::string Join(std::initializer_list<std::string_view> lines, std::string_view eol) {
  std::string out;
  for (auto line : lines) out.append(line).append(eol);
  return out;
}
}  // namespace

std::string Ref(std::string_view name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + std::string(name); }

std::string CrLf(std::initializer_list<std::string_view> lines) { return Join(lines, "\r\n"); }
std::string Lf(std::initializer_list<std::string_view> lines) { return Join(lines, "\n"); }

}  // namespace kelvanor::testing
