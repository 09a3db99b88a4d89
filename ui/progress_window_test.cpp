// The progress window on Qt's offscreen platform.
#include "progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>

namespace kelvanor {
namespace {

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

// Events every time the scan asks, so that each count shows at once.
constexpr std::chrono::milliseconds kEveryTime{0};

TEST(ProgressWindow, NameAndCountTexts) {
  FrmMain w(kEveryTime);
  w.ShowModelFile("car.ldr");
  w.ShowModelName("Car Model");
  EXPECT_EQ(w.lblModelName->text(), "Model Name: Car Model");
  EXPECT_EQ(w.lblModelName->width(), w.lblModelName->sizeHint().width());
  w.ShowModelName("");
  EXPECT_EQ(w.lblModelName->text(), "Model Name: ");
  w.ShowPartCount(1);
  EXPECT_TRUE(w.KeepGoing());
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 1");
  w.ShowPartCount(1234567);
  EXPECT_TRUE(w.KeepGoing());
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 1234567");
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");
}

TEST(ProgressWindow, TitleShowsTheCountWhileMinimised) {
  FrmMain w(kEveryTime);
  w.ShowModelFile("car.ldr");
  w.showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(w.isMinimized());
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");  // follows at the next part only
  w.ShowPartCount(1);
  w.KeepGoing();
  EXPECT_EQ(w.windowTitle(), "1 Parts");
  w.ShowPartCount(17);
  w.KeepGoing();
  EXPECT_EQ(w.windowTitle(), "17 Parts");
  w.RestoreWindow();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");

  w.showMinimized();
  w.ShowPartCount(18);
  w.KeepGoing();
  w.showNormal();
  EXPECT_EQ(w.windowTitle(), "18 Parts");
  w.ShowPartCount(19);
  w.KeepGoing();
  EXPECT_EQ(w.windowTitle(), "Processing LDraw file...");
}

TEST(ProgressWindow, CountsBetweenEventPointsShowAtTheNextOneAndAtTheEnd) {
  FrmMain w(std::chrono::hours(1));
  w.ShowModelFile("car.ldr");
  EXPECT_TRUE(w.KeepGoing());  // the first event point is due at once
  for (int n = 1; n <= 1000; ++n) {
    w.ShowPartCount(n);
    EXPECT_TRUE(w.KeepGoing());
  }
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: %1");
  w.RestoreWindow();
  EXPECT_EQ(w.lblNumParts->text(), "Number Parts so Far: 1000");
}

TEST(ProgressWindow, ClosingStopsTheScan) {
  FrmMain w;
  w.ShowModelFile("car.ldr");
  EXPECT_TRUE(w.KeepGoing());
  w.close();
  EXPECT_FALSE(w.KeepGoing());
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
