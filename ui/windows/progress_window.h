#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "pending_progress.h"
#include "run_sequence.h"

namespace kelvanor {

/// The progress window frmMain on Win32: the model file, the model's name
/// and the running part count while a model is scanned. Closing it stops
/// the run.
///
/// The scan runs on a thread of its own while this window's thread handles
/// its messages, so the window repaints, minimises and closes at once. What
/// the scan reports is drawn every refresh_interval and once at its end.
/// Laid out in twips at the window's DPI, again when that changes.
class FrmMain final : public ProgressView {
 public:
  explicit FrmMain(std::chrono::milliseconds refresh_interval = std::chrono::milliseconds(16));
  ~FrmMain() override;
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  void ShowModelFile(const std::string& path) override;
  void RestoreWindow() override;
  WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(window_); }
  bool RunScan(const std::function<bool()>& scan) override;

  // Called by the scan, on its thread.
  void ShowModelName(std::string_view name) override;
  void ShowPartCount(std::int64_t total) override;
  void ShowPictureCount(std::size_t drawn, std::size_t total) override;
  bool KeepGoing() override;

  HWND window() const { return window_; }
  HWND lblModelFileName = nullptr;
  HWND lblModelName = nullptr;
  HWND Line1 = nullptr;
  HWND lblNumParts = nullptr;

  /// Twips (1/1440 inch) to pixels at the window's DPI.
  int Px(int twips) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  /// Font, places and sizes for the current DPI.
  void Layout();
  /// Sizes a label to its text, or to the text it is about to show.
  void FitLabel(HWND label) const;
  void FitLabel(HWND label, const std::wstring& text) const;
  /// Sets the client area's width in pixels, keeping its height.
  void SetClientWidth(int width);
  void SetText(HWND control, const std::string& text);
  /// Draws what the scan reported since the last time.
  void ShowPending();

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  UINT dpi_ = 96;
  bool fitted_ = false;  ///< the width follows the file name's label
  std::chrono::milliseconds refresh_interval_;
  PendingProgress pending_;
};

}  // namespace kelvanor
