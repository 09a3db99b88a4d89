#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_chooser.h"

namespace kelvanor {

/// A text array with the lower bound it is indexed from.
struct BoundedTexts {
  int lower_bound = 1;
  std::vector<std::string> values;
  int upper_bound() const { return lower_bound + static_cast<int>(values.size()) - 1; }
};

/// An error raised by a dialog call given inconsistent arguments.
class DialogError : public std::runtime_error {
 public:
  DialogError(int number, std::string source, const std::string& description)
      : std::runtime_error(description), number_(number), source_(std::move(source)) {}
  int number() const { return number_; }
  const std::string& source() const { return source_; }

 private:
  int number_;
  std::string source_;
};

/// The open-file and save-file dialogs: options are set as properties, a
/// dialog is shown with ShowOpen or ShowSave, and the chosen file is read from
/// the result properties. Options stay set from one dialog to the next.
class CommonDialog {
 public:
  /// The dialogs are shown by chooser, which must outlive the object.
  explicit CommonDialog(FileChooser& chooser) : chooser_(chooser) {}

  /// Prompt if a non-existing file is chosen.
  bool OSPPromptCreateIfNotExists() const { return Option(kCreatePrompt); }
  void OSPPromptCreateIfNotExists(bool blnValue) { SetOption(kCreatePrompt, blnValue); }
  /// Only allow the selection of existing files.
  bool OSPFileMustExist() const { return Option(kFileMustExist); }
  void OSPFileMustExist(bool blnValue) { SetOption(kFileMustExist, blnValue); }
  /// Hide the Open As Read Only check box.
  bool OSPHideReadOnly() const { return Option(kHideReadOnly); }
  void OSPHideReadOnly(bool blnValue) { SetOption(kHideReadOnly, blnValue); }
  /// Don't change Windows's current directory to match the one chosen in the dialog box.
  bool OSPPreserveCurrentDirectory() const { return Option(kNoChangeDir); }
  void OSPPreserveCurrentDirectory(bool blnValue) { SetOption(kNoChangeDir, blnValue); }
  /// If a shortcut file (.lnk or .pif) is chosen, return the shortcut file itself instead of the file or
  /// directory it points to.
  bool OSPReturnShortcutFile() const { return Option(kNoDereferenceLinks); }
  void OSPReturnShortcutFile(bool blnValue) { SetOption(kNoDereferenceLinks, blnValue); }
  /// Hide and disable the Network button in the dialog box.
  bool OSPHideNetworkButton() const { return Option(kNoNetworkButton); }
  void OSPHideNetworkButton(bool blnValue) { SetOption(kNoNetworkButton, blnValue); }
  /// Do not create a test file before the box closes. Normally, this check is done to verify that the disk
  /// exists, that there is sufficient disk space, etc. However, this check should not be used on a
  /// create-nonmodify network share. Setting this flag to True
  bool OSPNoTestFile() const { return Option(kNoTestFileCreate); }
  void OSPNoTestFile(bool blnValue) { SetOption(kNoTestFileCreate, blnValue); }
  /// Don't check the filename for invalid characters.
  bool OSPNoValidate() const { return Option(kNoValidate); }
  void OSPNoValidate(bool blnValue) { SetOption(kNoValidate, blnValue); }
  /// Prompt the user if the chosen file already exists.
  bool OSPPromptIfExists() const { return Option(kOverwritePrompt); }
  void OSPPromptIfExists(bool blnValue) { SetOption(kOverwritePrompt, blnValue); }
  /// Only allow the selection of existing paths.
  bool OSPPathMustExist() const { return Option(kPathMustExist); }
  void OSPPathMustExist(bool blnValue) { SetOption(kPathMustExist, blnValue); }
  /// Check the Open As Read Only box.
  bool OSPCheckReadOnly() const { return Option(kReadOnly); }
  void OSPCheckReadOnly(bool blnValue) { SetOption(kReadOnly, blnValue); }
  /// Ignore any file sharing violations.
  bool OSPIgnoreSharing() const { return Option(kShareAware); }
  void OSPIgnoreSharing(bool blnValue) { SetOption(kShareAware, blnValue); }

  /// The path name, file name, and extension of the selected file.
  const std::string& OSRPathFile() const { return path_file_; }
  /// The path name only of the selected file.
  const std::string& OSRPath() const { return path_; }
  /// The file name and extension only of the selected file.
  const std::string& OSRFile() const { return file_; }
  /// The extension only of the selected file.
  const std::string& OSRExtension() const { return extension_; }
  /// The 8.3 file name and extension only of the selected file.
  const std::string& OSR83File() const { return file_83_; }
  /// The 8.3 path name, file name, and extension of the selected file.
  const std::string& OSR83PathFile() const { return path_file_83_; }
  /// The read-only attribute of the selected file.
  bool OSRReadOnly() const { return read_only_; }

  /// Shows the Open File dialog box.
  bool ShowOpen(WindowHandle frmObject, const std::string& strDefaultFileName, const std::string& strDefaultFolder,
                const BoundedTexts& strFilterNames, const BoundedTexts& strFilterTypes, std::int16_t intFilterIndex,
                const std::string& strDefaultExt, const std::string& strDialogTitle, bool blnMulti);
  /// Shows the Save File dialog box.
  bool ShowSave(WindowHandle frmObject, const std::string& strDefaultFileName, const std::string& strDefaultFolder,
                const BoundedTexts& strFilterNames, const BoundedTexts& strFilterTypes, std::int16_t intFilterIndex,
                const std::string& strDefaultExt, const std::string& strDialogTitle);

  /// The option word, as the dialog record gets it.
  std::uint32_t lngOSPFlags() const { return flags_; }
  /// The record of the last dialog shown.
  const OpenFileNameRecord& udtOFN() const { return record_; }

  static constexpr std::uint32_t kReadOnly = 0x1;
  static constexpr std::uint32_t kOverwritePrompt = 0x2;
  static constexpr std::uint32_t kHideReadOnly = 0x4;
  static constexpr std::uint32_t kNoChangeDir = 0x8;
  static constexpr std::uint32_t kNoValidate = 0x100;
  static constexpr std::uint32_t kAllowMultiSelect = 0x200;
  static constexpr std::uint32_t kPathMustExist = 0x800;
  static constexpr std::uint32_t kFileMustExist = 0x1000;
  static constexpr std::uint32_t kCreatePrompt = 0x2000;
  static constexpr std::uint32_t kShareAware = 0x4000;
  static constexpr std::uint32_t kNoTestFileCreate = 0x10000;
  static constexpr std::uint32_t kNoNetworkButton = 0x20000;
  static constexpr std::uint32_t kNoDereferenceLinks = 0x100000;

 private:
  enum class Kind { kOpen, kSave };
  bool Option(std::uint32_t bit) const { return (flags_ & bit) != 0; }
  void SetOption(std::uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
  bool Show(Kind kind, WindowHandle owner, const std::string& default_file, const std::string& default_folder,
            const BoundedTexts& names, const BoundedTexts& types, std::int16_t filter_index,
            const std::string& default_ext, const std::string& title, bool multi);

  FileChooser& chooser_;
  std::uint32_t flags_ = 0;
  OpenFileNameRecord record_;
  std::string path_file_, path_, file_, extension_, file_83_, path_file_83_;
  bool read_only_ = false;
};

}  // namespace kelvanor
