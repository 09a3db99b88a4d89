#include "qt_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include "common_dialog.h"
#include "dialog_placement.h"
#include "progress_window.h"

namespace kelvanor {
namespace {

// "name\0pattern\0...\0" as Qt's filters: the name without its own pattern
// list, then the patterns in parentheses, separated by spaces.
QStringList NameFilters(const std::string& filter) {
  QStringList filters;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t name_end = filter.find('\0', pos);
    if (name_end == std::string::npos || name_end == pos) break;
    const std::size_t pattern_end = filter.find('\0', name_end + 1);
    if (pattern_end == std::string::npos) break;
    QString name = QString::fromStdString(filter.substr(pos, name_end - pos));
    const QString patterns = QString::fromStdString(filter.substr(name_end + 1, pattern_end - name_end - 1));
    if (const auto paren = name.lastIndexOf('('); paren > 0) name = name.left(paren).trimmed();
    filters << name + " (" + QString(patterns).replace(';', ' ') + ")";
    pos = pattern_end + 1;
  }
  return filters;
}

}  // namespace

QtFileChooser::QtFileChooser() = default;
QtFileChooser::~QtFileChooser() = default;

void QtFileChooser::Prepare(QWidget* owner) {
  if (!prepared_) prepared_ = std::make_unique<QFileDialog>(owner);
}

bool QtFileChooser::Show(bool save, OpenFileNameRecord& record) {
  QWidget* owner = FrmMain::FromHandle(record.hwndOwner);
  std::unique_ptr<QFileDialog> made = std::move(prepared_);
  if (!made || made->parentWidget() != owner) made = std::make_unique<QFileDialog>(owner);
  QFileDialog& dialog = *made;
  dialog.setWindowTitle(QString::fromStdString(record.lpstrTitle));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool multi = !save && (record.Flags & CommonDialog::kAllowMultiSelect);
  if (save) {
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (multi) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode(record.Flags & CommonDialog::kFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!(record.Flags & CommonDialog::kOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QString folder = QString::fromStdString(StripNull(record.lpstrInitialDir));
  dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
  const QStringList filters = NameFilters(record.lpstrFilter);
  dialog.setNameFilters(filters);
  if (record.nFilterIndex >= 1 && record.nFilterIndex <= static_cast<std::uint32_t>(filters.size()))
    dialog.selectNameFilter(filters[static_cast<qsizetype>(record.nFilterIndex - 1)]);
  dialog.setDefaultSuffix(QString::fromStdString(StripNull(record.lpstrDefExt)));
  // A name typed without an extension gets the chosen type's, as the
  // Windows dialogs give it.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const auto star = filter.indexOf("*.");
    const auto end = filter.indexOf(QRegularExpression("[ )]"), star);
    if (star >= 0 && end > star + 2) dialog.setDefaultSuffix(filter.mid(star + 2, end - star - 2));
  });
  const QString default_name = QString::fromStdString(StripNull(record.lpstrFile)).trimmed();
  if (!default_name.isEmpty()) dialog.selectFile(default_name);

  dialog.adjustSize();
  CentreWhileOwnerHidden(dialog, owner);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  record.nFilterIndex = static_cast<std::uint32_t>(filters.indexOf(dialog.selectedNameFilter()) + 1);
  const QStringList files = dialog.selectedFiles();
  if (files.size() == 1) {
    SetChosenPath(record, files.front().toStdString());
    return true;
  }
  // Several files: the folder, then each name, each ended by a NUL.
  std::string text = QFileInfo(files.front()).absolutePath().toStdString();
  const std::size_t offset = text.size() + 1;
  for (const QString& file : files) text += '\0' + QFileInfo(file).fileName().toStdString();
  SetChosenPath(record, text);
  record.nFileOffset = static_cast<std::uint16_t>(offset);
  return true;
}

}  // namespace kelvanor
