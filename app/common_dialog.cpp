#include "common_dialog.h"

#include <algorithm>

#include "file_system.h"
#include "short_path.h"
#include "text.h"

namespace kelvanor {
namespace {

constexpr std::uint32_t kRecordSize = 76;
constexpr char kNul = '\0';

// count characters of text from the 0-based character position start.
std::string SubChars(const std::string& text, std::size_t start, std::size_t count) {
  const auto from = text::DropChars(text, start);
  if (!from) return {};
  const auto rest = text::DropChars(*from, count);
  return std::string(from->substr(0, rest ? from->size() - rest->size() : from->size()));
}

}  // namespace

std::string StripNull(const std::string& text) { return text.substr(0, text.find(kNul)); }

bool CommonDialog::ShowOpen(WindowHandle frmObject, const std::string& strDefaultFileName,
                            const std::string& strDefaultFolder, const BoundedTexts& strFilterNames,
                            const BoundedTexts& strFilterTypes, std::int16_t intFilterIndex,
                            const std::string& strDefaultExt, const std::string& strDialogTitle, bool blnMulti) {
  return Show(Kind::kOpen, frmObject, strDefaultFileName, strDefaultFolder, strFilterNames, strFilterTypes,
              intFilterIndex, strDefaultExt, strDialogTitle, blnMulti);
}

bool CommonDialog::ShowSave(WindowHandle frmObject, const std::string& strDefaultFileName,
                            const std::string& strDefaultFolder, const BoundedTexts& strFilterNames,
                            const BoundedTexts& strFilterTypes, std::int16_t intFilterIndex,
                            const std::string& strDefaultExt, const std::string& strDialogTitle) {
  return Show(Kind::kSave, frmObject, strDefaultFileName, strDefaultFolder, strFilterNames, strFilterTypes,
              intFilterIndex, strDefaultExt, strDialogTitle, false);
}

bool CommonDialog::Show(Kind kind, WindowHandle owner, const std::string& default_file,
                        const std::string& default_folder, const BoundedTexts& names, const BoundedTexts& types,
                        std::int16_t filter_index, const std::string& default_ext, const std::string& title,
                        bool multi) {
  if (names.lower_bound != types.lower_bound || names.upper_bound() != types.upper_bound()) {
    throw DialogError(1000, kind == Kind::kOpen ? "ShowOpen" : "ShowSave",
                      "The boundaries and sizes of the Filter arrays must be the same.");
  }
  std::string filter;
  for (std::size_t i = 0; i < names.values.size(); ++i)
    filter.append(names.values[i]).append(1, kNul).append(types.values[i]).append(1, kNul);
  filter.append(1, kNul);

  record_ = OpenFileNameRecord{};
  record_.lStructSize = kRecordSize;
  record_.hwndOwner = owner;
  record_.lpstrFilter = std::move(filter);
  record_.nFilterIndex = static_cast<std::uint32_t>(static_cast<std::int32_t>(filter_index));
  record_.lpstrFile = default_file + std::string(1024, ' ') + std::string(2, kNul);
  record_.nMaxFile = static_cast<std::uint32_t>(text::Length(record_.lpstrFile));
  record_.lpstrDefExt = default_ext + std::string(2, kNul);
  record_.lpstrFileTitle = std::string(1, kNul) + std::string(512, ' ') + std::string(2, kNul);
  record_.nMaxFileTitle = 515;
  record_.lpstrInitialDir = default_folder + std::string(2, kNul);
  record_.lpstrTitle = title;
  record_.Flags = flags_ | (kind == Kind::kOpen && multi ? kAllowMultiSelect : 0);

  const bool chosen = kind == Kind::kOpen ? chooser_.GetOpenFileName(record_) : chooser_.GetSaveFileName(record_);
  if (!chosen) {
    path_file_ = path_ = file_ = extension_ = file_83_ = path_file_83_ = "Error";
    read_only_ = false;
    return false;
  }

  const std::string& f = record_.lpstrFile;
  const std::size_t length = text::Length(f);
  const std::size_t o = record_.nFileOffset;
  const std::size_t x = record_.nFileExtension;
  path_file_ = StripNull(f);
  path_ = StripNull(SubChars(f, 0, o));
  const bool multi_open = kind == Kind::kOpen && multi;
  if (multi_open && !path_.empty() && path_.back() == ' ') path_.pop_back();
  file_ = StripNull(SubChars(f, o, length > o ? length - o - 1 : 0));
  if (multi_open) {
    extension_ = path_file_83_ = file_83_ = "";
    read_only_ = false;
    return true;
  }
  extension_ = StripNull(SubChars(f, x, length > x ? length - x : 0));
  const auto short_path = ShortPathName(path_file_);
  path_file_83_ = short_path ? text::ToLower(*short_path) : "";
  const auto slash = std::find_if(path_file_83_.rbegin(), path_file_83_.rend(), fs::IsSeparator);
  file_83_ = path_file_83_.substr(static_cast<std::size_t>(path_file_83_.rend() - slash));
  read_only_ = (record_.Flags & kReadOnly) != 0;
  return true;
}

void SetChosenPath(OpenFileNameRecord& record, const std::string& path) {
  const std::size_t path_chars = text::Length(path);
  const std::size_t room = std::max<std::size_t>(text::Length(record.lpstrFile), path_chars + 1);
  record.lpstrFile = path + std::string(room - path_chars, kNul);
  const auto slash = std::find_if(path.rbegin(), path.rend(), fs::IsSeparator);
  const std::size_t name_start = static_cast<std::size_t>(path.rend() - slash);
  const auto dot = path.rfind('.');
  const std::size_t ext_start = dot == std::string::npos || dot < name_start ? path.size() : dot + 1;
  record.nFileOffset = static_cast<std::uint16_t>(text::Length(std::string_view(path).substr(0, name_start)));
  record.nFileExtension = static_cast<std::uint16_t>(text::Length(std::string_view(path).substr(0, ext_start)));
}

}  // namespace kelvanor
