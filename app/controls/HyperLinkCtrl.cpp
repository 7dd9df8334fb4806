/*
 * Shows a text that opens an address when clicked, and sizes itself to that text. Mouse events go
 * through Hover, which sets the underline and the colour that painting reads. A completed click
 * goes through Click to an opener shared by all links in the process, and its answer decides
 * between the visited colour and a beep. Two prepared fonts, with and without underline, serve
 * measuring and painting and are rebuilt when the widget's font changes.
 */
#include "app/controls/HyperLinkCtrl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace velto {

namespace {

// The opener lives inside the function, so it exists on first use, even during static
// initialisation elsewhere. The default one reports an empty address as failed without asking the
// desktop.
CHyperLinkCtrl::UrlOpener& Opener() {
  static CHyperLinkCtrl::UrlOpener opener = [](const QString& url) {
    return !url.isEmpty() && QDesktopServices::openUrl(QUrl(url));
  };
  return opener;
}

}  // namespace

void CHyperLinkCtrl::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

CHyperLinkCtrl::CHyperLinkCtrl(const QString& text, QWidget* parent) : QWidget(parent), m_strText(text) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The text is the address until one is set, and the other way round.
  m_strUrl = m_strText;
  // The fonts must exist before AdjustToText, which measures the text with the normal one.
  BuildFonts();
  ApplyUnderline();
  setToolTip(m_strUrl);
  AdjustToText();
}

void CHyperLinkCtrl::SetUrl(const QString& url) {
  m_strUrl = url;
  // A text that is already there stays, so the label may differ from the address.
  if (m_strText.isEmpty()) m_strText = url;
  if (m_bToolTip) setToolTip(m_strUrl);
  AdjustToText();
  update();
}

void CHyperLinkCtrl::SetText(const QString& text) {
  m_strText = text;
  AdjustToText();
  update();
}

void CHyperLinkCtrl::SetUnderline(int mode) {
  m_nUnderline = mode;
  ApplyUnderline();
  update();
}

void CHyperLinkCtrl::SetShowToolTip(bool show) {
  m_bToolTip = show;
  setToolTip(show ? m_strUrl : QString());
}

void CHyperLinkCtrl::SetAdjustToFit(bool adjust) {
  m_bAdjustToFit = adjust;
  AdjustToText();
}

void CHyperLinkCtrl::SetAlignment(Qt::Alignment alignment) {
  // Moves the text within the present area; the widget's own position follows at the next
  // AdjustToText.
  m_alignment = alignment;
  update();
}

void CHyperLinkCtrl::SetBackColor(const QColor& colour) {
  m_crBack = colour;
  update();
}

QColor CHyperLinkCtrl::TextColor() const {
  // Hover comes before visited, so a visited link also turns red under the mouse.
  if (m_bOverControl) return m_crHover;
  return m_bVisited ? m_crVisited : m_crLink;
}

void CHyperLinkCtrl::BuildFonts() {
  m_fontNormal = font();
  // Cleared explicitly, so an underline in the widget's own font cannot show through when the mode
  // says none.
  m_fontNormal.setUnderline(false);
  m_fontUnderline = m_fontNormal;
  m_fontUnderline.setUnderline(true);
}

void CHyperLinkCtrl::ApplyUnderline() {
  // Mode -1 follows the mouse. A value other than 1 and -1 means no underline, as 0 does.
  m_bUnderlined = m_nUnderline == 1 || (m_nUnderline == -1 && m_bOverControl);
}

QSize CHyperLinkCtrl::sizeHint() const {
  QFontMetrics metrics(m_fontNormal);
  return QSize(metrics.horizontalAdvance(m_strText), metrics.height());
}

void CHyperLinkCtrl::AdjustToText() {
  // With fitting off, the size given from outside is kept, even when the text changes.
  if (!m_bAdjustToFit) return;
  updateGeometry();
  // Outside a layout the control keeps its left edge, centre or right edge
  // as its alignment says.
  const QSize size = sizeHint();
  QRect area = geometry();
  if (m_alignment & Qt::AlignHCenter) area = QRect(area.center().x() - size.width() / 2, area.y(), 0, 0);
  else if (m_alignment & Qt::AlignRight) area = QRect(area.right() + 1 - size.width(), area.y(), 0, 0);
  area.setSize(size);
  setGeometry(area);
}

void CHyperLinkCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_crBack.isValid()) painter.fillRect(rect(), m_crBack);
  painter.setFont(m_bUnderlined ? m_fontUnderline : m_fontNormal);
  painter.setPen(TextColor());
  painter.drawText(rect(), static_cast<int>(m_alignment | Qt::AlignVCenter), m_strText);
}

void CHyperLinkCtrl::Hover(bool over) {
  // Moves arrive in quick succession, so an unchanged state returns without a repaint.
  if (m_bOverControl == over) return;
  m_bOverControl = over;
  ApplyUnderline();
  update();
}

void CHyperLinkCtrl::enterEvent(QEnterEvent* event) {
  Hover(true);
  QWidget::enterEvent(event);
}

void CHyperLinkCtrl::leaveEvent(QEvent* event) {
  Hover(false);
  QWidget::leaveEvent(event);
}

void CHyperLinkCtrl::mouseMoveEvent(QMouseEvent* event) {
  // A click ends the hover look; the next move over the text brings it back.
  Hover(rect().contains(event->position().toPoint()));
}

void CHyperLinkCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_bPressedInside = true;
}

void CHyperLinkCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends the release here even when the mouse has left the widget, so the position is checked
  // again. Dragging off the link before letting go cancels the click.
  const bool click = m_bPressedInside && rect().contains(event->position().toPoint());
  m_bPressedInside = false;
  if (click) Click();
}

void CHyperLinkCtrl::Click() {
  // Ends the hover first; its red would otherwise hide the visited colour set below.
  Hover(false);
  if (m_bGotoUrl) {
    if (Opener()(m_strUrl)) {
      m_bVisited = true;
      update();
    } else {
      QApplication::beep();
    }
  }
  // Does not depend on the address having opened. With SetGotoUrl(false) the link acts as a plain
  // button that just notifies.
  if (m_bNotifyParent) emit Clicked();
}

void CHyperLinkCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The two fonts are copies and would keep the old face and size. They are rebuilt before the
    // text is measured again.
    BuildFonts();
    AdjustToText();
  }
  QWidget::changeEvent(event);
}

}  // namespace velto
