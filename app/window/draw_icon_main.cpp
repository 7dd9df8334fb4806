// Build tool: writes the program icon for the desktop's menus,
// OUTDIR/NxN/apps/velto.png for each size given.

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/window/Pictures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
    return 2;
  }
  // Drawing needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (size <= 0 || !QDir().mkpath(folder) || !velto::ProgramIcon(size).save(folder + "/velto.png")) {
      std::fprintf(stderr, "%s: cannot write the %s pixel icon into %s\n", argv[0], argv[i], argv[1]);
      return 1;
    }
  }
  return 0;
}
