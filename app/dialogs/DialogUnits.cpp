/*
 * Measures the dialog's current font, so a font must be set before the call to count.
 */
#include "app/dialogs/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace velto {

QSize DialogUnitsToPixels(const QWidget* dialog, int width, int height) {
  const QFontMetrics metrics(dialog->font());
  const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Rounds the average of 52 letters: 520 pixels give (20 + 1) / 2 = 10, and 252 units across
  // become 630 pixels.
  const int baseWidth = (letters / 26 + 1) / 2;
  const int baseHeight = metrics.height();
  return QSize(width * baseWidth / 4, height * baseHeight / 8);
}

}  // namespace velto
