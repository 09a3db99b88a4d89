#include "folder_browser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include "dialog_placement.h"

namespace kelvanor {

std::string QtFolderBrowser::BrowseForFolder(const std::string& strStart, const std::string& strTitle) {
  QDialog dialog(owner_);
  dialog.setObjectName("BrowseForFolder");
  dialog.setWindowTitle("Browse for Folder");
  auto* layout = new QVBoxLayout(&dialog);
  if (!strTitle.empty()) {
    auto* title = new QLabel(QString::fromStdString(strTitle), &dialog);
    title->setWordWrap(true);
    layout->addWidget(title);
  }

  auto* model = new QFileSystemModel(&dialog);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QDir::rootPath());
  auto* tree = new QTreeView(&dialog);
  tree->setModel(model);
  for (int column = 1; column < model->columnCount(); ++column) tree->hideColumn(column);
  tree->header()->hide();
  tree->setRootIndex(model->index(QDir::rootPath()));
  layout->addWidget(tree);
  if (!strStart.empty()) {
    const QModelIndex start = model->index(QString::fromStdString(strStart));
    if (start.isValid()) {
      tree->setCurrentIndex(start);
      tree->scrollTo(start, QAbstractItemView::PositionAtCenter);
    }
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(420, 480);
  CentreWhileOwnerHidden(dialog, owner_);

  if (dialog.exec() != QDialog::Accepted) return "";
  const QFileInfo chosen(model->filePath(tree->currentIndex()));
  if (!tree->currentIndex().isValid() || !chosen.isDir()) return "";
  return chosen.absoluteFilePath().toStdString();
}

}  // namespace kelvanor
