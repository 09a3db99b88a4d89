#pragma once

#include <cstdint>
#include <string>

namespace kelvanor {

/// Identifies the window that owns a dialog; 0 for none.
using WindowHandle = std::uintptr_t;

/// What an open or save dialog is given and what it answers, in the shape
/// of the Windows common dialogs' record. Texts are UTF-8 and may hold NUL
/// characters; offsets count characters from 0.
struct OpenFileNameRecord {
  std::uint32_t lStructSize = 0;
  WindowHandle hwndOwner = 0;
  std::string lpstrFilter;  ///< name NUL pattern NUL ..., and one more NUL
  std::uint32_t nFilterIndex = 0;
  std::string lpstrFile;  ///< in: default name and padding; out: the chosen path, NUL-ended
  std::uint32_t nMaxFile = 0;
  std::string lpstrFileTitle;
  std::uint32_t nMaxFileTitle = 0;
  std::string lpstrInitialDir;
  std::string lpstrTitle;
  std::uint32_t Flags = 0;
  std::uint16_t nFileOffset = 0;     ///< out: where the file name starts in lpstrFile
  std::uint16_t nFileExtension = 0;  ///< out: where the extension starts (after its dot)
  std::string lpstrDefExt;
};

/// The platform's modal open and save dialogs. Each returns true when the
/// user chose a file, with the record's answer fields set; false on cancel.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual bool GetOpenFileName(OpenFileNameRecord& record) = 0;
  virtual bool GetSaveFileName(OpenFileNameRecord& record) = 0;
};

/// Text up to its first NUL character, or all of it.
std::string StripNull(const std::string& text);

/// Fills the answer fields of a record for a chosen path: lpstrFile holds
/// the path and NUL padding to its former length (longer when the path needs
/// it), nFileOffset the position after the last "/", nFileExtension the
/// position after the name's last "." (or of the ending NUL when it has none).
void SetChosenPath(OpenFileNameRecord& record, const std::string& path);

}  // namespace kelvanor
