#pragma once
// Dialog sizes are given in dialog units, which follow the dialog's font:
// a quarter of its average character width across, an eighth of its
// height down.

#include <QSize>

class QWidget;

namespace velto {

QSize DialogUnitsToPixels(const QWidget* dialog, int width, int height);

}  // namespace velto
