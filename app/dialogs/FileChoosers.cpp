/*
 * Sends each request for a folder or files through a replaceable chooser, which starts out as a Qt
 * file dialog. A cancelled Qt dialog gives an empty result. NameFilters stands apart and turns a
 * list separated by bars into Qt's filter form.
 */
#include "app/dialogs/FileChoosers.h"

#include <QFileDialog>
#include <QFileInfo>

namespace velto {

namespace {

QString BrowseFolder(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!start.isEmpty()) {
    const QFileInfo last(start);
    // Opens the parent with the last folder marked in it: /photos/Rome shows /photos with Rome
    // selected.
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

QStringList OpenFiles(QWidget* parent, const QStringList& nameFilters) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(nameFilters);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// Returned by reference, so that SetFolderChooser can replace the one stored chooser.
FolderChooser& TheFolderChooser() {
  static FolderChooser chooser = BrowseFolder;
  return chooser;
}

FilesChooser& TheFilesChooser() {
  static FilesChooser chooser = OpenFiles;
  return chooser;
}

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  return TheFolderChooser()(parent, title, start);
}

// An empty chooser brings the Qt dialog back, so ChooseFolder always has something to call.
void SetFolderChooser(FolderChooser chooser) { TheFolderChooser() = chooser ? std::move(chooser) : BrowseFolder; }

QStringList ChooseFiles(QWidget* parent, const QStringList& nameFilters) {
  return TheFilesChooser()(parent, nameFilters);
}

void SetFilesChooser(FilesChooser chooser) { TheFilesChooser() = chooser ? std::move(chooser) : OpenFiles; }

// The list alternates labels and patterns: "Music (*.mp3;*.wav)|*.mp3;*.wav|All (*.*)|*.*||" gives
// "Music (*.mp3 *.wav)" and "All (*)". An empty label ends it, and a last label without patterns
// is dropped.
QStringList NameFilters(const QString& filterList) {
  const QStringList parts = filterList.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString label = parts[i];
    // Only the last bracket is cut, so one earlier in the label stays.
    const int open = label.lastIndexOf('(');
    if (open >= 0) label = label.left(open).trimmed();
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // As a wildcard, *.* asks for a dot in the name and would hide files without an extension.
      patterns << (trimmed == "*.*" ? QStringLiteral("*") : trimmed);
    }
    filters << label + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

}  // namespace velto
