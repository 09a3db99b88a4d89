#include <windows.h>

#include <cerrno>
#include <cstring>

#include "safe_file.h"
#include "windows_text.h"

namespace kelvanor {
namespace {

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

FileWriter::FileWriter(std::string path) : path_(std::move(path)), target_(path_) { Open(); }

void FileWriter::Open() {
  if (target_.empty() || target_.back() == '/' || target_.back() == '\\') return Fail(std::strerror(EISDIR));
  const std::wstring wide = win::WidePath(path_);
  // What is there already: a folder is refused; a device (NUL, CON) or a
  // pipe is written straight into; a file on disk is replaced.
  const HANDLE existing = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(existing);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder = type == FILE_TYPE_DISK && GetFileInformationByHandle(existing, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(existing);
    if (folder) return Fail(std::strerror(EISDIR));
    if (type != FILE_TYPE_DISK) {
      const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) return Fail(win::ErrorText(GetLastError()));
      file_ = reinterpret_cast<std::intptr_t>(h);
      return;
    }
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    return Fail(win::ErrorText(error));
  }
  // A temporary file beside the target, named so that no other run picks
  // the same.
  const std::string name = target_.substr(FolderOf(target_).size());
  for (unsigned attempt = 0;; ++attempt) {
    const std::string temp = FolderOf(target_) + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-" + std::to_string(attempt);
    const HANDLE h =
        CreateFileW(win::WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      file_ = reinterpret_cast<std::intptr_t>(h);
      temp_ = temp;
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 100) return Fail(win::ErrorText(error));
  }
}

FileWriter::~FileWriter() { Discard(); }

void FileWriter::Fail(const std::string& reason) {
  if (!error_) error_ = path_ + ": " + reason;
  Discard();
}

void FileWriter::Discard() {
  if (file_ != -1) CloseHandle(AsHandle(file_));
  file_ = -1;
  if (!temp_.empty()) DeleteFileW(win::WidePath(temp_).c_str());
  temp_.clear();
}

void FileWriter::Write(std::string_view data) {
  while (file_ != -1 && !data.empty()) {
    const DWORD chunk = static_cast<DWORD>(data.size() < (1u << 30) ? data.size() : (1u << 30));
    DWORD written = 0;
    if (!WriteFile(AsHandle(file_), data.data(), chunk, &written, nullptr)) return Fail(win::ErrorText(GetLastError()));
    data.remove_prefix(written);
  }
}

std::optional<std::string> FileWriter::Commit() {
  if (error_) return error_;
  const HANDLE h = AsHandle(file_);
  file_ = -1;
  // A device or pipe written straight into has nothing to flush or rename.
  const bool replacing = !temp_.empty();
  if (replacing && !FlushFileBuffers(h)) {
    const DWORD error = GetLastError();
    CloseHandle(h);
    Fail(win::ErrorText(error));
  } else if (!CloseHandle(h)) {
    Fail(win::ErrorText(GetLastError()));
  } else if (replacing && !MoveFileExW(win::WidePath(temp_).c_str(), win::WidePath(target_).c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(win::ErrorText(GetLastError()));
  } else {
    temp_.clear();
  }
  return error_;
}

}  // namespace kelvanor
