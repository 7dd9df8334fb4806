/*
 * Draws the program's icons in code, so no image files are loaded. Picture maps an id to a
 * drawing: buttons combine a small sign with a word, while the program and list rows use a photo
 * or a pair of notes. The drawings share Canvas, which supplies a cleared pixmap and a painter
 * with smooth edges. Nothing is cached, so a caller that needs an icon often should keep it.
 */
#include "app/controls/Pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <functional>

namespace velto {

namespace {

const QColor kInk(40, 40, 40);

QPixmap Canvas(int width, int height, const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(width, height);
  // A new pixmap has undefined contents, so it must be cleared before drawing; transparency lets
  // the button's background show through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return pixmap;
}

// A 58 by 16 button picture: a 12 by 12 sign at the left, a word beside it.
QPixmap ButtonPicture(const QString& word, const std::function<void(QPainter&, const QRectF&)>& sign) {
  // The lambda may hold references to word and sign, because Canvas runs it before returning and
  // does not keep it.
  return Canvas(58, 16, [&](QPainter& painter) {
    sign(painter, QRectF(2, 2, 12, 12));
    QFont font = painter.font();
    // A size in pixels, not points, keeps the word within its 16 pixel height whatever the
    // screen's resolution.
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(kInk);
    // The sign ends at x 14 and the word starts at 17, a gap of 3. The 41 pixels left reach the
    // edge at 58, so a longer word would be cut off there.
    painter.drawText(QRectF(17, 0, 41, 16), Qt::AlignLeft | Qt::AlignVCenter, word);
  });
}

void PlusSign(QPainter& painter, const QRectF& box) {
  painter.setPen(QPen(QColor(30, 140, 50), 3, Qt::SolidLine, Qt::RoundCap));
  // The lines stop 1 short of the box because the round caps add half the pen width. In the box
  // from 2 to 14 the line runs from 3 to 13, and the ink from 1.5 to 14.5.
  painter.drawLine(QPointF(box.center().x(), box.top() + 1), QPointF(box.center().x(), box.bottom() - 1));
  painter.drawLine(QPointF(box.left() + 1, box.center().y()), QPointF(box.right() - 1, box.center().y()));
}

void CrossSign(QPainter& painter, const QRectF& box) {
  painter.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
  // Inset by 2, so in the same box the diagonals run between 4 and 12.
  const QRectF inner = box.adjusted(2, 2, -2, -2);
  painter.drawLine(inner.topLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomLeft());
}

void PencilSign(QPainter& painter, const QRectF& box) {
  painter.setPen(QPen(kInk, 1));
  painter.setBrush(QColor(240, 190, 40));
  QPolygonF pencil;
  // Starts at the point in the lower left corner and goes round the shaft. In the box from 2 to 14
  // the corners are (3, 14), (4, 10), (11, 3), (14, 6) and (7, 13).
  pencil << QPointF(box.left() + 1, box.bottom()) << QPointF(box.left() + 2, box.bottom() - 4)
         << QPointF(box.right() - 3, box.top() + 1) << QPointF(box.right(), box.top() + 4)
         << QPointF(box.left() + 5, box.bottom() - 1);
  painter.drawPolygon(pencil);
}

void ArrowSign(QPainter& painter, const QRectF& box, bool up) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 90, 200));
  QPolygonF arrow;
  // Swapping tip and base turns the triangle over. In the box from 2 to 14, up has its tip at y 3
  // and its base at 13; down has them the other way round.
  const qreal tip = up ? box.top() + 1 : box.bottom() - 1;
  const qreal base = up ? box.bottom() - 1 : box.top() + 1;
  arrow << QPointF(box.center().x(), tip) << QPointF(box.right(), base) << QPointF(box.left(), base);
  painter.drawPolygon(arrow);
}

// A photo: a frame around a sky, a hill and a sun.
QPixmap PhotoPicture(int size) {
  return Canvas(size, size, [size](QPainter& painter) {
    // Coordinates are given on a 16 by 16 grid and scaled, so size 32 gives a unit of 2 and size
    // 16 a unit of 1. Dividing by 16.0 keeps fractions for sizes in between.
    const qreal unit = size / 16.0;
    const QRectF frame(1 * unit, 2 * unit, 14 * unit, 12 * unit);
    painter.setPen(QPen(kInk, unit));
    painter.setBrush(QColor(170, 210, 250));
    painter.drawRect(frame);
    // The outline belongs to the frame alone; the sun and the hill are drawn without one.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(QPointF(11 * unit, 5.5 * unit), 1.7 * unit, 1.7 * unit);
    painter.setBrush(QColor(60, 150, 60));
    QPolygonF hill;
    // The hill starts at 1.5 and rests on 13.5 because the frame's line, 1 unit wide around 1 and
    // 14, covers up to there. It meets the frame without a gap.
    hill << QPointF(1.5 * unit, 13.5 * unit) << QPointF(6 * unit, 7 * unit) << QPointF(9 * unit, 10.5 * unit)
         << QPointF(11 * unit, 9 * unit) << QPointF(14.5 * unit, 13.5 * unit);
    painter.drawPolygon(hill);
  });
}

// Two beamed notes.
QPixmap NotePicture() {
  return Canvas(16, 16, [](QPainter& painter) {
    painter.setPen(QPen(kInk, 1.5));
    painter.drawLine(QPointF(6, 12), QPointF(6, 3));
    painter.drawLine(QPointF(13, 10), QPointF(13, 2));
    painter.setPen(QPen(kInk, 2.5));
    // The beam joins the upper ends of both stems, with a thicker pen than theirs.
    painter.drawLine(QPointF(6, 3), QPointF(13, 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 40, 160));
    // The heads come after the stems and cover their lower ends. The left one reaches from 1.5 to
    // 6.5, so the stem at x 6 touches its right side.
    painter.drawEllipse(QPointF(4, 12.5), 2.5, 2);
    painter.drawEllipse(QPointF(11, 10.5), 2.5, 2);
  });
}

}  // namespace

QIcon Picture(int id) {
  switch (id) {
    case kProgramPicture: return QIcon(PhotoPicture(32));
    case kAddPicture: return QIcon(ButtonPicture("Add", PlusSign));
    case kDeletePicture: return QIcon(ButtonPicture("Delete", CrossSign));
    case kEditPicture: return QIcon(ButtonPicture("Edit", PencilSign));
    case kUpPicture:
      return QIcon(ButtonPicture("Up", [](QPainter& p, const QRectF& box) { ArrowSign(p, box, true); }));
    case kDownPicture:
      return QIcon(ButtonPicture("Down", [](QPainter& p, const QRectF& box) { ArrowSign(p, box, false); }));
    case kAlbumRowPicture: return QIcon(PhotoPicture(16));
    case kMusicRowPicture: return QIcon(NotePicture());
    // An unknown id gives a null icon, which CButtonBar accepts and leaves undrawn.
    default: return QIcon();
  }
}

}  // namespace velto
