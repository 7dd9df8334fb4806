/*
 * Turns text into a square of dark and light modules and prints it two rows to a line, with
 * IsDark() supplying the light margin by answering false outside the square.
 */
#include "app/QrCode.h"

#include <qrencode.h>

namespace velto {

namespace {

constexpr int kQuietZone = 4;

}  // namespace

bool EncodeQr(const std::string& text, QrMatrix& matrix) {
  // Cleared first, so a failed call leaves size 0, for which QrTerminalText() returns nothing.
  matrix = QrMatrix{};
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (code == nullptr) return false;
  matrix.size = code->width;
  matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
  // Only the lowest bit of a libqrencode module byte is its colour.
  for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return true;
}

std::string QrTerminalText(const QrMatrix& matrix, bool colours) {
  if (matrix.size == 0) return {};
  const int first = -kQuietZone;
  const int end = matrix.size + kQuietZone;
  std::string text;
  for (int y = first; y < end; y += 2) {
    if (colours) text += "\x1b[97;40m";
    for (int x = first; x < end; ++x) {
      const bool topLight = !matrix.IsDark(x, y);
      // Size 21 makes 29 rows, so the last line, at y = 24, has no row below it and draws upper
      // halves only.
      const bool bottomLight = y + 1 < end && !matrix.IsDark(x, y + 1);
      if (topLight && bottomLight) {
        text += "\u2588";  // full block
      } else if (topLight) {
        text += "\u2580";  // upper half
      } else if (bottomLight) {
        text += "\u2584";  // lower half
      } else {
        text += ' ';
      }
    }
    if (colours) text += "\x1b[0m";
    text += '\n';
  }
  return text;
}

}  // namespace velto
