// The progress window on Qt's offscreen platform.
#include "progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace kelvanor {
namespace {

// How long a test waits for the window's thread: long enough for a loaded
// machine, never reached when things work.
std::chrono::steady_clock::time_point Deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }

int Px(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

TEST(ProgressWindow, StartsHiddenWithTheInitialLayout) {
  FrmMain w;
  const int dx = w.logicalDpiX(), dy = w.logicalDpiY();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");
  EXPECT_EQ(w.size(), QSize(Px(4212, dx), Px(972, dy)));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // cannot be resized
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(w.windowIcon().isNull());
  EXPECT_EQ(w.lblModelFileName->text(), "Model Filename: %1");
  EXPECT_EQ(w.lblModelName->text(), "");
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: %1");
  EXPECT_EQ(w.lblModelFileName->pos(), QPoint(Px(120, dx), Px(120, dy)));
  EXPECT_EQ(w.lblModelName->pos(), QPoint(Px(120, dx), Px(360, dy)));
  EXPECT_EQ(w.lblNumParts->pos(), QPoint(Px(120, dx), Px(720, dy)));
  EXPECT_EQ(w.Line1->geometry().top(), Px(600, dy));
  EXPECT_EQ(w.Line1->width(), Px(4200, dx));
}

TEST(ProgressWindow, ShowModelFileFitsTheWidthToTheFileName) {
  for (const std::string path : {"a.ldr", "/home/someone/models/a very long model file name.ldr", "/m/%1.ldr"}) {
    SCOPED_TRACE(path);
    FrmMain w;
    const int height = w.height();
    w.ShowModelFile(path);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lblModelFileName->text().toStdString(), "Model Filename: " + path);
    EXPECT_EQ(w.lblModelFileName->width(), w.lblModelFileName->sizeHint().width());
    EXPECT_EQ(w.width(), w.lblModelFileName->width() + 2 * w.lblModelFileName->x());
    EXPECT_EQ(w.height(), height);
    EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: %1");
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
  EXPECT_EQ(w.lblModelName->text(), "Model Name: Car Model");
  EXPECT_EQ(w.lblModelName->width(), w.lblModelName->sizeHint().width());
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 1000");
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");

  EXPECT_FALSE(w.RunScan([&] {
    w.ShowModelName("");
    w.ShowPartCount(1234567);
    return false;
  }));
  EXPECT_EQ(w.lblModelName->text(), "Model Name: ");
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 1234567");

  // What the scan throws on its thread reaches the caller, not std::terminate.
  EXPECT_THROW(w.RunScan([&]() -> bool {
    w.ShowPartCount(5);
    throw std::bad_alloc();
  }),
               std::bad_alloc);
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 5");
}

TEST(ProgressWindow, DrawsTheCountWhileTheScanRuns) {
  FrmMain w(std::chrono::milliseconds(1));
  w.ShowModelFile("car.ldr");
  std::atomic<bool> drawn = false;
  // The window's thread draws the count while the scan waits for it.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (w.lblNumParts->text() == "Number Parts so Far: 7") drawn = true;
  });
  watch.start(1);
  w.RunScan([&] {
    w.ShowPartCount(7);
    for (const auto end = Deadline(); !drawn && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  });
  EXPECT_TRUE(drawn);
}

TEST(ProgressWindow, CountsThePicturesWhileTheyAreDrawn) {
  FrmMain w(std::chrono::milliseconds(1));
  w.ShowModelFile("car.ldr");
  std::atomic<bool> drawn = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (w.lblNumParts->text() == "Drawing Pictures: 1,234 of 5,313") drawn = true;
  });
  watch.start(1);
  EXPECT_TRUE(w.RunScan([&] {
    w.ShowPictureCount(1234, 5313);
    for (const auto end = Deadline(); !drawn && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }));
  EXPECT_TRUE(drawn);
}

TEST(ProgressWindow, TitleShowsTheCountWhileMinimised) {
  FrmMain w;
  w.ShowModelFile("car.ldr");
  w.showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(w.isMinimized());
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");  // follows at the next part only
  w.RunScan([&] {
    w.ShowPartCount(17);
    return true;
  });
  EXPECT_EQ(w.windowTitle(), "17 Parts");
  w.RestoreWindow();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");
}

TEST(ProgressWindow, ClosingStopsTheScan) {
  FrmMain w;
  w.ShowModelFile("car.ldr");
  // Closed by the user while the scan runs: the scan is told at its next
  // event point.
  QTimer::singleShot(10, &w, &QWidget::close);
  const bool finished = w.RunScan([&] {
    for (const auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
      if (!w.KeepGoing()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  });
  EXPECT_FALSE(finished);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace kelvanor

int main(int argc, char** argv) {
  // Widget tests need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
