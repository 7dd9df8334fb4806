#pragma once
// The system's folder browser and file-open dialog, each behind a hook
// that tests replace so that nothing waits for a user.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace velto {

// A full folder path, or empty when cancelled. The browser opens with
// start selected when it is not empty.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
void SetFolderChooser(FolderChooser chooser);

// Full paths of the files chosen (several may be), empty when cancelled.
QStringList ChooseFiles(QWidget* parent, const QStringList& nameFilters);
using FilesChooser = std::function<QStringList(QWidget* parent, const QStringList& nameFilters)>;
void SetFilesChooser(FilesChooser chooser);

// The toolkit's form of a "label|patterns|label|patterns||" filter list:
// "label" with the patterns in its parentheses separated by blanks, and
// "*.*" as "*" so that files without an extension show too.
QStringList NameFilters(const QString& filterList);

}  // namespace velto
