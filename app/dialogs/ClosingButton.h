#pragma once
// The button at the bottom right that closes a dialog with OK.

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace velto {

// Adds a row holding the dialog's default button, which accepts it.
QPushButton* AddClosingButton(QBoxLayout* layout, QDialog* dialog, const QString& text);

}  // namespace velto
