#pragma once
// A clickable address: blue, red while the mouse is over it, purple once a
// click has opened it; underlined always, never, or only while hovered.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>

namespace velto {

class CHyperLinkCtrl : public QWidget {
  Q_OBJECT

 public:
  explicit CHyperLinkCtrl(const QString& text = QString(), QWidget* parent = nullptr);

  // Opens an address; true when it could be opened. Process-wide, so the
  // program decides once how addresses open (tests replace it).
  using UrlOpener = std::function<bool(const QString& url)>;
  static void SetUrlOpener(UrlOpener opener);

  void SetUrl(const QString& url);
  const QString& Url() const { return m_strUrl; }
  void SetText(const QString& text);
  const QString& Text() const { return m_strText; }

  void SetUnderline(int mode);  // 1 always, 0 never, -1 while hovered
  void SetGotoUrl(bool open) { m_bGotoUrl = open; }
  void SetNotifyParent(bool notify) { m_bNotifyParent = notify; }
  void SetShowToolTip(bool show);
  void SetAdjustToFit(bool adjust);
  void SetAlignment(Qt::Alignment alignment);
  void SetBackColor(const QColor& colour);

  QColor TextColor() const;
  bool IsUnderlined() const { return m_bUnderlined; }
  bool IsOverControl() const { return m_bOverControl; }
  bool IsVisited() const { return m_bVisited; }

  QSize sizeHint() const override;

 signals:
  // Sent after a click when SetNotifyParent(true).
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Hover(bool over);
  void ApplyUnderline();
  void BuildFonts();
  void AdjustToText();
  void Click();

  QColor m_crLink{0, 0, 238};
  QColor m_crVisited{85, 26, 139};
  QColor m_crHover{255, 0, 0};
  QColor m_crBack;  // invalid: the system's button face
  bool m_bOverControl = false;
  bool m_bVisited = false;
  int m_nUnderline = -1;
  bool m_bAdjustToFit = true;
  QString m_strUrl;
  QString m_strText;
  QFont m_fontUnderline;
  QFont m_fontNormal;
  bool m_bUnderlined = false;
  bool m_bGotoUrl = true;
  bool m_bNotifyParent = false;
  bool m_bToolTip = true;
  bool m_bPressedInside = false;
  Qt::Alignment m_alignment = Qt::AlignLeft;
};

}  // namespace velto
