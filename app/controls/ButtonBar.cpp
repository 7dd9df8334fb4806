/*
 * Lays out picture buttons in rows, tracks the mouse over them and emits a button's command id.
 * Pictures, frames and tool tips sit in three lists that share one index, so they must grow
 * together. Layout turns the sizes and the widget's width into frames, which painting, hit tests
 * and tool tips then use. The mouse handlers change the hot, pressed and after-release state and
 * ask for a repaint, and FrameOf derives a button's look from those three values.
 */
#include "app/controls/ButtonBar.h"

#include <QHelpEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

namespace velto {

namespace {

const QColor kPressedFill(255, 252, 235);
constexpr int kFrameMargin = 2;

}  // namespace

CButtonBar::CButtonBar(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a mouse button is down, and no button would
  // light up under a free mouse.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
}

void CButtonBar::SetImageSize(int width, int height) {
  m_sizeImage = QSize(width, height);
  // The frames depend on the picture size, so they are computed anew. The size hint uses the
  // button size alone and needs no update here.
  Layout();
  update();
}

void CButtonBar::SetButtonSize(int width, int height) {
  m_sizeButton = QSize(width, height);
  Layout();
  updateGeometry();
  update();
}

void CButtonBar::SetBackColor(const QColor& colour) {
  m_crBack = colour;
  update();
}

void CButtonBar::AddButton(const QIcon& picture, unsigned commandId, const QString& toolTip) {
  m_arrButtons.push_back({picture, commandId, true});
  // An empty place keeps the lists equally long, since Layout writes to existing entries and does
  // not append.
  m_arrRects.push_back(QRect());
  m_arrToolTips.push_back(toolTip);
  Layout();
  updateGeometry();
  update();
}

QRect CButtonBar::PictureRect(const QRect& cell) const {
  // The cell shrunk evenly: the same margin on both sides.
  const QPoint margin((cell.width() - m_sizeImage.width()) / 2, (cell.height() - m_sizeImage.height()) / 2);
  return QRect(cell.topLeft() + margin, m_sizeImage);
}

void CButtonBar::Layout() {
  // Left to right from the top-left corner, a new row where the next cell
  // would pass the right edge.
  QPoint at(0, 0);
  for (int i = 0; i < m_arrButtons.size(); ++i) {
    // In a bar 50 wide, cells of 20 start at 0 and 20; the third would end at 60, so it goes to
    // (0, 20). The test at.x() > 0 keeps a bar narrower than one button from leaving an empty
    // first row.
    if (at.x() > 0 && at.x() + m_sizeButton.width() > width()) at = QPoint(0, at.y() + m_sizeButton.height());
    const QRect cell(at, m_sizeButton);
    // The frame is the picture grown by 2 on each side, so by default it fills the 20 by 20 cell.
    // A smaller picture leaves a dead strip between neighbouring buttons.
    m_arrRects[i] = PictureRect(cell).adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
    at.rx() += m_sizeButton.width();
  }
}

QSize CButtonBar::sizeHint() const {
  // Asks for one row holding all buttons; an empty bar still asks for the room of one.
  return QSize(m_sizeButton.width() * std::max(1, static_cast<int>(m_arrButtons.size())), m_sizeButton.height());
}

QSize CButtonBar::minimumSizeHint() const { return m_sizeButton; }

CButtonBar::Frame CButtonBar::FrameOf(int index) const {
  if (index == m_nPressed && index == m_nHot) return Frame::Sunken;
  if (index == m_nPressed) return Frame::Raised;  // pressed, the mouse has left it
  // No other button lights up while one is held. After a release the raised edge stays away until
  // the next move or press clears m_nAfterRelease.
  if (index == m_nHot && m_nPressed == -1 && m_nAfterRelease == -1) return Frame::Raised;
  return Frame::None;
}

int CButtonBar::EnabledButtonAt(const QPoint& point) const {
  for (int i = 0; i < m_arrRects.size(); ++i) {
    // A disabled button answers -1, so it gets neither hover look nor press nor command.
    if (m_arrRects[i].contains(point)) return m_arrButtons[i].enabled ? i : -1;
  }
  return -1;
}

void CButtonBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_crBack.isValid() ? m_crBack : palette().color(QPalette::Button));
  for (int i = 0; i < m_arrButtons.size(); ++i) {
    const QRect frame = m_arrRects[i];
    switch (FrameOf(i)) {
      case Frame::Sunken: {
        QBrush fill(kPressedFill);
        qDrawShadePanel(&painter, frame, palette(), true, 1, &fill);
        break;
      }
      case Frame::Raised: qDrawShadePanel(&painter, frame, palette(), false, 1); break;
      case Frame::None: break;
    }
    const Button& button = m_arrButtons[i];
    if (!button.picture.isNull()) {
      // Undoes the growth made in Layout and so gets back the picture's own rectangle.
      const QRect picture = frame.adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
      button.picture.paint(&painter, picture, Qt::AlignCenter, button.enabled ? QIcon::Normal : QIcon::Disabled);
    }
  }
}

void CButtonBar::resizeEvent(QResizeEvent* event) {
  Layout();
  QWidget::resizeEvent(event);
}

bool CButtonBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    for (int i = 0; i < m_arrRects.size(); ++i) {
      // The frames are searched directly, not through EnabledButtonAt, so a disabled button would
      // show its tip too.
      if (m_arrRects[i].contains(help->pos()) && !m_arrToolTips[i].isEmpty()) {
        QToolTip::showText(help->globalPos(), m_arrToolTips[i], this, m_arrRects[i]);
        return true;
      }
    }
    QToolTip::hideText();
    // Marks the event as unhandled, so Qt can offer it to the parent widget.
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void CButtonBar::mouseMoveEvent(QMouseEvent* event) {
  m_nAfterRelease = -1;
  m_nHot = EnabledButtonAt(event->position().toPoint());
  setCursor(m_nHot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void CButtonBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_nAfterRelease = -1;
  m_nPressed = EnabledButtonAt(event->position().toPoint());
  // Makes the button hot at once, so it is drawn sunken even if no move came before the press.
  m_nHot = m_nPressed >= 0 ? m_nPressed : m_nHot;
  setCursor(m_nPressed >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void CButtonBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int over = EnabledButtonAt(event->position().toPoint());
  const int pressed = m_nPressed;
  m_nPressed = -1;
  // FrameOf tests for -1 alone, so another value would serve as well.
  m_nAfterRelease = 1;
  update();
  // Down and up on the same button; a press that moved off sends nothing.
  if (over >= 0 && over == pressed) emit Command(m_arrButtons[over].commandId);
}

void CButtonBar::leaveEvent(QEvent* event) {
  // While a button is held the bar keeps the mouse and sees no leave.
  m_nHot = -1;
  setCursor(Qt::ArrowCursor);
  update();
  QWidget::leaveEvent(event);
}

}  // namespace velto
