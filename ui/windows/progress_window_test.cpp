// The progress window on Win32; needs a display (under Wine, an X server).
#include "progress_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "windows_text.h"

namespace kelvanor {
namespace {

// How long a test waits for the window's thread: long enough for a loaded
// machine, never reached when things work.
std::chrono::steady_clock::time_point Deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }

std::string Text(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return win::Utf8(text);
}

RECT InClient(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// The width the label's text takes in its own font.
LONG TextWidth(HWND label) {
  const std::wstring text = win::Wide(Text(label));
  const HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return size.cx;
}

LONG Width(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return r.right - r.left;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(ProgressWindow, StartsHiddenWithTheInitialLayout) {
  FrmMain w;
  const HWND h = w.window();
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(Text(h), "Processing LDraw file...");
  EXPECT_EQ(ClientSize(h).cx, w.Px(4212));
  EXPECT_EQ(ClientSize(h).cy, w.Px(972));
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  EXPECT_FALSE(style & WS_THICKFRAME);  // cannot be resized
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(h, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_NE(GetClassLongPtrW(h, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(h, GCLP_HICONSM), 0);
  EXPECT_EQ(Text(w.lblModelFileName), "Model Filename: %1");
  EXPECT_EQ(Text(w.lblModelName), "");
  EXPECT_EQ(Text(w.lblNumParts), "Number Parts so Far: %1");
  const struct {
    HWND control;
    int left, top;
  } places[] = {
      {w.lblModelFileName, 120, 120}, {w.lblModelName, 120, 360}, {w.Line1, 0, 600}, {w.lblNumParts, 120, 720}};
  for (const auto& p : places) {
    EXPECT_EQ(InClient(p.control).left, w.Px(p.left));
    EXPECT_EQ(InClient(p.control).top, w.Px(p.top));
  }
  EXPECT_EQ(Width(w.Line1), w.Px(4200));
  EXPECT_EQ(Width(w.lblModelFileName), TextWidth(w.lblModelFileName));
  // The labels use the system's message font, not the old bitmap font.
  EXPECT_NE(SendMessageW(w.lblModelFileName, WM_GETFONT, 0, 0), 0);
}

TEST(ProgressWindow, ShowModelFileFitsTheWidthToTheFileName) {
  for (const std::string path : {"a.ldr", R"(C:\Users\someone\Documents\models\a very long model file name.ldr)",
                                 R"(Z:\m\%1.ldr)", "C:\\Modèles\\Čáp 🧱.ldr"}) {
    SCOPED_TRACE(path);
    FrmMain w;
    const LONG height = ClientSize(w.window()).cy;
    w.ShowModelFile(path);
    EXPECT_TRUE(IsWindowVisible(w.window()));
    EXPECT_EQ(Text(w.lblModelFileName), "Model Filename: " + path);
    EXPECT_EQ(Width(w.lblModelFileName), TextWidth(w.lblModelFileName));
    EXPECT_EQ(ClientSize(w.window()).cx, Width(w.lblModelFileName) + 2 * w.Px(120));
    EXPECT_EQ(ClientSize(w.window()).cy, height);
    EXPECT_EQ(Text(w.lblNumParts), "Number Parts so Far: %1");
  }
}

TEST(ProgressWindow, ShowsWhatTheScanReportsAndEndsOnItsLastCount) {
  // Refreshed once an hour: what shows is drawn at the scan's end.
  FrmMain w(std::chrono::hours(1));
  w.ShowModelFile("car.ldr");
  const bool finished = w.RunScan([&] {
    w.ShowModelName("Car Model");
    for (int n = 1; n <= 1000; ++n) {
      w.ShowPartCount(n);
      if (!w.KeepGoing()) return false;
    }
    return true;
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(Text(w.lblModelName), "Model Name: Car Model");
  EXPECT_EQ(Width(w.lblModelName), TextWidth(w.lblModelName));
  EXPECT_EQ(Text(w.lblNumParts), "Number Parts so Far: 1000");
  EXPECT_EQ(Text(w.window()), "Processing LDraw file...");

  EXPECT_FALSE(w.RunScan([&] {
    w.ShowModelName("");
    w.ShowPartCount(1234567);
    return false;
  }));
  EXPECT_EQ(Text(w.lblModelName), "Model Name: ");
  EXPECT_EQ(Text(w.lblNumParts), "Number Parts so Far: 1234567");

  // What the scan throws on its thread reaches the caller, not std::terminate.
  EXPECT_THROW(w.RunScan([&]() -> bool {
    w.ShowPartCount(5);
    throw std::bad_alloc();
  }),
               std::bad_alloc);
  EXPECT_EQ(Text(w.lblNumParts), "Number Parts so Far: 5");
}

TEST(ProgressWindow, DrawsTheCountWhileTheScanRuns) {
  FrmMain w(std::chrono::milliseconds(1));
  w.ShowModelFile("car.ldr");
  std::atomic<bool> drawn = false;
  w.RunScan([&] {
    w.ShowPartCount(7);
    // Read from this thread as another program would: the window's own
    // thread must have drawn it while the scan goes on.
    for (const auto end = Deadline(); !drawn && std::chrono::steady_clock::now() < end;) {
      drawn = Text(w.lblNumParts) == "Number Parts so Far: 7";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  });
  EXPECT_TRUE(drawn);
}

TEST(ProgressWindow, CountsThePicturesWhileTheyAreDrawn) {
  FrmMain w(std::chrono::milliseconds(1));
  w.ShowModelFile("car.ldr");
  std::atomic<bool> drawn = false;
  EXPECT_TRUE(w.RunScan([&] {
    w.ShowPictureCount(1234, 5313);
    for (const auto end = Deadline(); !drawn && std::chrono::steady_clock::now() < end;) {
      drawn = Text(w.lblNumParts) == "Drawing Pictures: 1,234 of 5,313";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }));
  EXPECT_TRUE(drawn);
}

TEST(ProgressWindow, TitleShowsTheCountWhileMinimised) {
  FrmMain w;
  w.ShowModelFile("car.ldr");
  ShowWindow(w.window(), SW_MINIMIZE);
  PumpMessages();
  ASSERT_TRUE(IsIconic(w.window()));
  EXPECT_EQ(Text(w.window()), "Processing LDraw file...");  // follows at the next part only
  w.RunScan([&] {
    w.ShowPartCount(17);
    return true;
  });
  EXPECT_EQ(Text(w.window()), "17 Parts");
  w.RestoreWindow();
  EXPECT_FALSE(IsIconic(w.window()));
  EXPECT_EQ(Text(w.window()), "Processing LDraw file...");
}

TEST(ProgressWindow, ClosingStopsTheScan) {
  FrmMain w;
  w.ShowModelFile("car.ldr");
  const bool finished = w.RunScan([&] {
    // Closed by the user while the scan runs: the scan is told at its next
    // event point.
    PostMessageW(w.window(), WM_CLOSE, 0, 0);
    for (const auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      if (!w.KeepGoing()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  });
  EXPECT_FALSE(finished);
  EXPECT_FALSE(IsWindowVisible(w.window()));
}

}  // namespace
}  // namespace kelvanor
