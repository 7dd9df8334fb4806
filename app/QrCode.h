#pragma once
// A QR code of a short text (the share address), for the terminal of
// velto-server and for the Web Share dialog to draw.

#include <string>
#include <vector>

namespace velto {

struct QrMatrix {
  int size = 0;             // modules on a side, without the quiet zone
  std::vector<bool> dark;   // row by row, size * size entries

  bool IsDark(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size && dark[static_cast<std::size_t>(y) * size + x];
  }
};

// Error correction level M, as phone cameras read best at arm's length.
// False when the text does not fit a QR code or the encoder failed.
bool EncodeQr(const std::string& text, QrMatrix& matrix);

// The code as lines of Unicode half blocks, two module rows a line, with a
// quiet zone of four modules. Light modules are drawn and dark ones left
// blank; with colours, the drawing is set bright white on black, so that the
// code reads the right way round on a dark or a light terminal alike.
std::string QrTerminalText(const QrMatrix& matrix, bool colours);

}  // namespace velto
