#include "app/window/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

// Colours of the 16-colour palette the pictures keep to.
const QColor kBlack(0, 0, 0);
const QColor kDarkGrey(128, 128, 128);
const QColor kGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kYellow(255, 255, 0);

// A small monitor on its stand, screen at (2,1) 15 by 11.
void DrawMonitor(QPainter& p, const QColor& screen) {
  p.fillRect(1, 0, 17, 13, kDarkGrey);
  p.fillRect(2, 1, 15, 11, screen);
  p.fillRect(7, 13, 5, 2, kDarkGrey);
  p.fillRect(4, 15, 11, 2, kGrey);
  p.setPen(kBlack);
  p.drawLine(4, 16, 14, 16);
}

QImage NotShared() {
  QImage image(24, 18, QImage::Format_RGB32);
  image.fill(kWhite);
  QPainter p(&image);
  DrawMonitor(p, kTeal);
  // A red bar across the network plug: the album stays on this machine.
  p.setPen(QPen(kRed, 2));
  p.drawLine(16, 8, 23, 15);
  p.drawLine(23, 8, 16, 15);
  return image;
}

QImage Shared() {
  QImage image(24, 18, QImage::Format_RGB32);
  image.fill(kWhite);
  QPainter p(&image);
  DrawMonitor(p, kBlue);
  // A globe beside the monitor: the album is open to the network.
  p.setPen(kGreen);
  p.setBrush(kGreen);
  p.drawEllipse(15, 7, 8, 8);
  p.setPen(kYellow);
  p.drawLine(15, 11, 23, 11);
  p.drawLine(19, 7, 19, 15);
  return image;
}

}  // namespace

QImage SharePicture(unsigned id) {
  if (id == kNotSharedPicture) return NotShared();
  if (id == kSharedPicture) return Shared();
  return {};
}

QImage ProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);

  // The album cover, a page behind it, and a photo with hills and a sun.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8a, 0x5a, 0x2b));
  p.drawRoundedRect(QRectF(6, 8, 50, 50), 5, 5);
  p.setBrush(QColor(0xf4, 0xee, 0xe0));
  p.drawRoundedRect(QRectF(10, 4, 48, 50), 4, 4);
  QRectF photo(16, 11, 36, 30);
  p.setBrush(QColor(0x7c, 0xc4, 0xf0));
  p.drawRect(photo);
  p.setBrush(QColor(0xff, 0xd0, 0x3a));
  p.drawEllipse(QPointF(43, 19), 4.5, 4.5);
  QPainterPath hills;
  hills.moveTo(photo.bottomLeft());
  hills.lineTo(16, 33);
  hills.quadTo(26, 22, 36, 32);
  hills.quadTo(44, 27, 52, 31);
  hills.lineTo(photo.bottomRight());
  hills.closeSubpath();
  p.setBrush(QColor(0x3c, 0x9a, 0x3c));
  p.drawPath(hills);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5));
  p.drawRect(photo);
  p.setPen(QPen(QColor(0x8a, 0x5a, 0x2b), 2));
  p.drawLine(QPointF(18, 47), QPointF(50, 47));
  return image;
}

}  // namespace velto
