#pragma once
// Reading a QR code drawing back as a camera would: the half blocks of the
// terminal into pixels, and the pixels through zbarimg (Debian's
// zbar-tools).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velto::test {

inline bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// Reads the half-block drawing back into light (true) and dark pixels.
inline std::vector<std::vector<bool>> ReadDrawing(const std::string& text) {
  std::vector<std::vector<bool>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::vector<bool> top, bottom;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        top.push_back(false), bottom.push_back(false), ++i;
        continue;
      }
      std::string glyph = line.substr(i, 3);
      i += 3;
      top.push_back(glyph == "\u2588" || glyph == "\u2580");
      bottom.push_back(glyph == "\u2588" || glyph == "\u2584");
    }
    rows.push_back(top);
    rows.push_back(bottom);
  }
  return rows;
}

inline std::string StripColours(std::string text) {
  for (std::size_t at; (at = text.find('\x1b')) != std::string::npos;) text.erase(at, text.find('m', at) - at + 1);
  return text;
}

// Decodes a drawing with zbarimg, as a phone's camera would read the screen.
inline std::string DecodeWithZbar(const std::vector<std::vector<bool>>& pixels) {
  constexpr int kScale = 8;
  char path[] = "/tmp/velto-qr-XXXXXX.pbm";
  int fd = mkstemps(path, 4);
  if (fd < 0) return "(no temporary file)";
  close(fd);
  {
    std::ofstream out(path);
    const std::size_t width = pixels.front().size();
    out << "P1\n" << width * kScale << ' ' << pixels.size() * kScale << '\n';
    for (const std::vector<bool>& row : pixels) {
      for (int repeat = 0; repeat < kScale; ++repeat) {
        for (std::size_t x = 0; x < width; ++x) {
          for (int r = 0; r < kScale; ++r) out << (x < row.size() && row[x] ? "0 " : "1 ");
        }
        out << '\n';
      }
    }
  }
  std::string decoded;
  FILE* pipe = popen(("zbarimg --quiet --raw " + std::string(path) + " 2>/dev/null").c_str(), "r");
  if (pipe) {
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) decoded.append(buffer, n);
    pclose(pipe);
  }
  std::remove(path);
  while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
  return decoded;
}

}  // namespace velto::test
