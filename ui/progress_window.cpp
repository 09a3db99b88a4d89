#include "progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include "scan_thread.h"

namespace kelvanor {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr const char* kTitle = "Processing LDraw file...";

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFocusPolicy(Qt::NoFocus);
  label->adjustSize();
  return label;
}

}  // namespace

FrmMain::FrmMain(std::chrono::milliseconds refresh_interval) : refresh_interval_(refresh_interval) {
  setObjectName("frmMain");
  setWindowTitle(kTitle);
  // A fixed border: minimise and close, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(X(4212), Y(972));
  setCursor(Qt::WaitCursor);
  QIcon icon;
  icon.addFile(":/icons/kelvanor-16.png", QSize(16, 16));
  icon.addFile(":/icons/kelvanor-32.png", QSize(32, 32));
  setWindowIcon(icon);

  lblModelFileName = Label(this, "lblModelFileName", "Model Filename: %1");
  lblModelFileName->move(X(120), Y(120));
  lblModelName = Label(this, "lblModelName", "");
  lblModelName->move(X(120), Y(360));
  Line1 = new QFrame(this);
  Line1->setObjectName("Line1");
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Plain);
  Line1->setGeometry(X(0), Y(600), X(4200), 1);
  lblNumParts = Label(this, "lblNumParts", "Number Parts so Far: %1");
  lblNumParts->move(X(120), Y(720));
}

int FrmMain::X(int twips) const { return (twips * logicalDpiX() + kTwipsPerInch / 2) / kTwipsPerInch; }
int FrmMain::Y(int twips) const { return (twips * logicalDpiY() + kTwipsPerInch / 2) / kTwipsPerInch; }

void FrmMain::ShowModelFile(const std::string& path) {
  lblModelFileName->setText(lblModelFileName->text().replace("%1", QString::fromStdString(path)));
  lblModelFileName->adjustSize();
  // The client area is the label with its left offset on both sides.
  setFixedWidth(lblModelFileName->width() + 2 * lblModelFileName->x());
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
}

void FrmMain::ShowModelName(std::string_view name) { pending_.SetName(name); }

void FrmMain::ShowPartCount(std::int64_t total) { pending_.SetCount(total); }

void FrmMain::ShowPictureCount(std::size_t drawn, std::size_t total) { pending_.SetPictures(drawn, total); }

bool FrmMain::KeepGoing() { return !pending_.Closed(); }

void FrmMain::ShowPending() {
  if (const auto name = pending_.TakeName()) {
    lblModelName->setText("Model Name: " + QString::fromStdString(*name));
    lblModelName->adjustSize();
  }
  if (const auto pictures = pending_.TakePictures()) {
    lblNumParts->setText(QString::fromStdString(PendingProgress::PicturesText(pictures->first, pictures->second)));
    lblNumParts->adjustSize();
  }
  const auto total = pending_.TakeCount();
  if (!total) return;
  const QString count = QString::number(*total);
  lblNumParts->setText("Number Parts so Far: " + count);
  lblNumParts->adjustSize();
  setWindowTitle(isMinimized() ? count + " Parts" : QString(kTitle));
}

bool FrmMain::RunScan(const std::function<bool()>& scan) {
  QEventLoop loop;
  QTimer refresh;
  refresh.setInterval(refresh_interval_);
  connect(&refresh, &QTimer::timeout, this, &FrmMain::ShowPending);
  ScanThread worker(scan, [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  refresh.start();
  loop.exec();
  // The labels end on what the scan reported last, also when it threw.
  return worker.Join([this] { ShowPending(); });
}

void FrmMain::RestoreWindow() {
  ShowPending();
  setWindowTitle(kTitle);
  showNormal();
  raise();
  activateWindow();
}

WindowHandle FrmMain::Handle() const { return reinterpret_cast<WindowHandle>(static_cast<const QWidget*>(this)); }

QWidget* FrmMain::FromHandle(WindowHandle handle) { return reinterpret_cast<QWidget*>(handle); }

void FrmMain::closeEvent(QCloseEvent* event) {
  pending_.Close();
  event->accept();
}

}  // namespace kelvanor
