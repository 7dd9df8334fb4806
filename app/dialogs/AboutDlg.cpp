/*
 * Lays the icon and the product line side by side above a closing button, all in the constructor;
 * the dialog keeps no state, and the button's click accepts it.
 */
#include "app/dialogs/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs/ClosingButton.h"
#include "app/dialogs/DialogUnits.h"

namespace velto {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Tessaly Digital Photo Album Manager");
  // The program's icon is the one its main window carries.
  const QIcon icon = parent ? parent->window()->windowIcon() : windowIcon();
  auto* picture = new QLabel(this);
  picture->setPixmap(icon.pixmap(32, 32));
  auto* name = new QLabel(kProductLine, this);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addWidget(name, 1, Qt::AlignTop);
  layout->addLayout(top);
  // Takes the spare height of the fixed start size, so the icon and name stay at the top and the
  // button at the bottom.
  layout->addStretch(1);
  AddClosingButton(layout, this, "OK");
  resize(DialogUnitsToPixels(this, 252, 239));
}

}  // namespace velto
