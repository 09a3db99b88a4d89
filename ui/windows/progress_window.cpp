#include "progress_window.h"

#include <algorithm>

#include "scan_thread.h"
#include "windows_text.h"

namespace kelvanor {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr wchar_t kClassName[] = L"KelvanorProgress";
constexpr const char* kTitle = "Processing LDraw file...";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kScanDone = WM_APP + 1;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr int kIconResource = 1;

// The layout in twips.
constexpr int kClientWidth = 4212, kClientHeight = 972;
constexpr int kLabelLeft = 120;
constexpr int kFileTop = 120, kNameTop = 360, kLineTop = 600, kLineWidth = 4200, kCountTop = 720;

// The system's font for dialogs and messages at a DPI.
HFONT MessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(GetDpiForSystem()));
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HICON Icon(HINSTANCE instance, int size_metric) {
  const int size = GetSystemMetrics(size_metric);
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

std::string TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return win::Utf8(text);
}

// Centres a window in its monitor's work area.
void Centre(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  RECT outer;
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, (info.rcWork.left + info.rcWork.right - (outer.right - outer.left)) / 2,
               (info.rcWork.top + info.rcWork.bottom - (outer.bottom - outer.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Static(HWND parent, const wchar_t* text, DWORD style) {
  return CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

FrmMain::FrmMain(std::chrono::milliseconds refresh_interval) : refresh_interval_(refresh_interval) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_WAIT);  // busy for the window's whole life
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  window_class.hIcon = Icon(instance, SM_CXICON);
  window_class.hIconSm = Icon(instance, SM_CXSMICON);
  RegisterClassExW(&window_class);  // fails harmlessly for a second window

  window_ = CreateWindowExW(0, kClassName, win::Wide(kTitle).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                            nullptr, nullptr, instance, this);
  dpi_ = GetDpiForWindow(window_);
  // Labels size themselves to their text and take no input; no "&" marks a key.
  lblModelFileName = Static(window_, L"Model Filename: %1", SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  lblModelName = Static(window_, L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  Line1 = Static(window_, L"", SS_BLACKRECT);
  lblNumParts = Static(window_, L"Number Parts so Far: %1", SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  Layout();
  // Dialogs that come before the window is shown are placed over it: centred.
  Centre(window_);
}

FrmMain::~FrmMain() {
  DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

int FrmMain::Px(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), kTwipsPerInch); }

void FrmMain::Layout() {
  const HFONT old_font = font_;
  font_ = MessageFont(dpi_);
  for (HWND label : {lblModelFileName, lblModelName, lblNumParts})
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (old_font != nullptr) DeleteObject(old_font);
  const auto place = [&](HWND control, int left, int top) {
    SetWindowPos(control, nullptr, Px(left), Px(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitLabel(control);
  };
  place(lblModelFileName, kLabelLeft, kFileTop);
  place(lblModelName, kLabelLeft, kNameTop);
  place(lblNumParts, kLabelLeft, kCountTop);
  SetWindowPos(Line1, nullptr, 0, Px(kLineTop), Px(kLineWidth), 1, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT label;
  GetWindowRect(lblModelFileName, &label);
  SetClientWidth(fitted_ ? label.right - label.left + 2 * Px(kLabelLeft) : Px(kClientWidth));
  InvalidateRect(window_, nullptr, TRUE);
}

void FrmMain::FitLabel(HWND label) const { FitLabel(label, win::Wide(TextOf(label))); }

void FrmMain::FitLabel(HWND label, const std::wstring& text) const {
  const HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FrmMain::SetClientWidth(int width) {
  RECT outer{0, 0, width, Px(kClientHeight)};
  AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FrmMain::SetText(HWND control, const std::string& text) {
  const std::wstring wide = win::Wide(text);
  if (control == window_) {
    SetWindowTextW(window_, wide.c_str());
    return;
  }
  // Sized first: a label draws its new text in the size it has then.
  FitLabel(control, wide);
  SetWindowTextW(control, wide.c_str());
  InvalidateRect(control, nullptr, TRUE);
}

void FrmMain::ShowModelFile(const std::string& path) {
  std::string text = TextOf(lblModelFileName);
  for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + path.size()))
    text.replace(at, 2, path);
  SetText(lblModelFileName, text);
  fitted_ = true;
  RECT label;
  GetWindowRect(lblModelFileName, &label);
  SetClientWidth(label.right - label.left + 2 * Px(kLabelLeft));
  Centre(window_);  // again, at its new width
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void FrmMain::ShowModelName(std::string_view name) { pending_.SetName(name); }

void FrmMain::ShowPartCount(std::int64_t total) { pending_.SetCount(total); }

void FrmMain::ShowPictureCount(std::size_t drawn, std::size_t total) { pending_.SetPictures(drawn, total); }

bool FrmMain::KeepGoing() { return !pending_.Closed(); }

void FrmMain::ShowPending() {
  if (const auto name = pending_.TakeName()) SetText(lblModelName, "Model Name: " + *name);
  if (const auto pictures = pending_.TakePictures())
    SetText(lblNumParts, PendingProgress::PicturesText(pictures->first, pictures->second));
  const auto total = pending_.TakeCount();
  if (!total) return;
  const std::string count = std::to_string(*total);
  SetText(lblNumParts, "Number Parts so Far: " + count);
  SetText(window_, IsIconic(window_) ? count + " Parts" : kTitle);
}

bool FrmMain::RunScan(const std::function<bool()>& scan) {
  ScanThread worker(scan, [this] { PostMessageW(window_, kScanDone, 0, 0); });
  const auto interval =
      std::clamp<std::chrono::milliseconds::rep>(refresh_interval_.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  SetTimer(window_, kRefreshTimer, static_cast<UINT>(interval), nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == window_ && message.message == kScanDone) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (message.message == WM_QUIT) pending_.Close();  // the session ends: stop as if closed
  KillTimer(window_, kRefreshTimer);
  // The labels end on what the scan reported last, also when it threw.
  return worker.Join([this] { ShowPending(); }) && !pending_.Closed();
}

void FrmMain::RestoreWindow() {
  ShowPending();
  SetText(window_, kTitle);
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  SetActiveWindow(window_);
  SetFocus(window_);
}

LRESULT CALLBACK FrmMain::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<FrmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window) return DefWindowProcW(window, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT FrmMain::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The run ends: the scan stops at its next line and nothing is written.
      pending_.Close();
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_TIMER:
      if (wparam == kRefreshTimer) ShowPending();
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      Layout();
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace kelvanor
