#include <windows.h>
// After windows.h:
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "dialogs.h"
#include "text.h"
#include "viewer.h"
#include "windows_text.h"

namespace kelvanor {
namespace {

// Room for the longest path the system takes, and for several chosen files.
constexpr std::size_t kFileRoom = 32768;

// A text for a field that the dialog reads up to its NUL; none when empty.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM /*param*/, LPARAM start) {
  if (message != BFFM_INITIALIZED) return 0;
  // Over the middle of its owner, which may not be on screen yet.
  RECT owner, self;
  GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
  GetWindowRect(dialog, &self);
  SetWindowPos(dialog, nullptr, (owner.left + owner.right - (self.right - self.left)) / 2,
               (owner.top + owner.bottom - (self.bottom - self.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (start != 0) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    // Again once what is queued has run: a tree still being filled, or
    // filled anew when a folder changes, can lose the first. start lives as
    // long as the dialog.
    PostMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

}  // namespace

bool Win32FileChooser::Show(bool save, OpenFileNameRecord& record) {
  // The filter's pairs keep their NULs through the conversion.
  const std::wstring filter = win::Wide(record.lpstrFilter);
  const std::wstring folder = win::WidePath(StripNull(record.lpstrInitialDir));
  const std::wstring title = win::Wide(StripNull(record.lpstrTitle));
  const std::wstring default_ext = win::Wide(StripNull(record.lpstrDefExt));
  // The default name, without the padding that follows it.
  std::string default_name = StripNull(record.lpstrFile);
  default_name.erase(default_name.find_last_not_of(' ') + 1);
  std::vector<wchar_t> file(kFileRoom, L'\0');
  const std::wstring wide_name = win::Wide(default_name);
  std::copy_n(wide_name.begin(), std::min(wide_name.size(), kFileRoom - 2), file.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = reinterpret_cast<HWND>(record.hwndOwner);
  dialog.lpstrFilter = OrNull(filter);
  dialog.nFilterIndex = record.nFilterIndex;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = OrNull(folder);
  dialog.lpstrTitle = OrNull(title);
  dialog.Flags = record.Flags | OFN_EXPLORER;
  dialog.lpstrDefExt = OrNull(default_ext);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return false;

  record.nFilterIndex = dialog.nFilterIndex;
  record.Flags = dialog.Flags & ~static_cast<DWORD>(OFN_EXPLORER);
  const std::wstring_view chosen(file.data());
  if (dialog.nFileOffset == 0 || file[dialog.nFileOffset - 1] != L'\0') {
    SetChosenPath(record, win::Utf8(chosen));
    return true;
  }
  // Several files: the folder, then each name, each ended by a NUL.
  std::string text = win::Utf8(chosen);
  const std::size_t offset = text::Length(text) + 1;
  for (const wchar_t* name = file.data() + dialog.nFileOffset; *name != L'\0'; name += wcslen(name) + 1)
    text += '\0' + win::Utf8(name);
  SetChosenPath(record, text);
  record.nFileOffset = static_cast<std::uint16_t>(offset);
  return true;
}

std::string Win32FolderBrowser::BrowseForFolder(const std::string& strStart, const std::string& strTitle) {
  wchar_t display_name[MAX_PATH] = {};
  const std::wstring title = win::Wide(strTitle);
  std::wstring start = win::Wide(strStart);
  std::replace(start.begin(), start.end(), L'/', L'\\');
  BROWSEINFOW info{};
  info.hwndOwner = owner_;
  info.pszDisplayName = display_name;
  info.lpszTitle = OrNull(title);
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  // The start folder goes to the callback through the record, not a global.
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return "";
  std::wstring path(kFileRoom, L'\0');
  std::string chosen;
  if (SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) ||
      SHGetPathFromIDListW(item, path.data()))
    chosen = win::Utf8(path.c_str());
  CoTaskMemFree(item);
  return chosen;
}

void Win32DesktopServices::MessageBox(const std::string& text) {
  MessageBoxW(owner_, win::Wide(text).c_str(), L"Kelvanor", MB_OK);
}

void Win32DesktopServices::StartViewer(const std::string& path) { kelvanor::StartViewer(path); }

}  // namespace kelvanor
