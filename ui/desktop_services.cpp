#include "desktop_services.h"

#include <QMessageBox>

#include "viewer.h"

namespace kelvanor {

void QtDesktopServices::MessageBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, "Kelvanor", QString::fromStdString(text), QMessageBox::Ok, owner_);
  box.exec();
}

void QtDesktopServices::StartViewer(const std::string& path) { kelvanor::StartViewer(path); }

}  // namespace kelvanor
