#pragma once
// The about box: the program's icon, name and version.

#include <QDialog>

namespace velto {

inline constexpr const char kProductLine[] = "Tessaly Digital Photo Album Manager 1.32";

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace velto
