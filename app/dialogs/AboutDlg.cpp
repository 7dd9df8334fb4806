#include "app/dialogs/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/DialogUnits.h"

namespace velto {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Tessaly Digital Photo Album Manager");
  // The program's icon is the one its main window carries.
  const QIcon icon = parent ? parent->window()->windowIcon() : windowIcon();
  auto* picture = new QLabel(this);
  picture->setPixmap(icon.pixmap(32, 32));
  auto* name = new QLabel(kProductLine, this);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addWidget(name, 1, Qt::AlignTop);
  layout->addLayout(top);
  layout->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(ok);
  layout->addLayout(bottom);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(DialogUnitsToPixels(this, 252, 239));
}

}  // namespace velto
