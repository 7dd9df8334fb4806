/*
 * Appends a row with a stretch and the button to the layout, so callers add it last; the click
 * runs QDialog::accept, which passes through an overridden done.
 */
#include "app/dialogs/ClosingButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace velto {

QPushButton* AddClosingButton(QBoxLayout* layout, QDialog* dialog, const QString& text) {
  auto* button = new QPushButton(text, dialog);
  button->setDefault(true);
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(button);
  layout->addLayout(row);
  return button;
}

}  // namespace velto
