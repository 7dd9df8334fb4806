#pragma once
// A row of flat picture buttons with tool tips. A button sends its command
// only when the left button went down and came up on it; a button under
// the mouse shows a raised edge, a pressed one a sunken, tinted frame.

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

namespace velto {

class CButtonBar : public QWidget {
  Q_OBJECT

 public:
  explicit CButtonBar(QWidget* parent = nullptr);

  void SetImageSize(int width, int height);
  void SetButtonSize(int width, int height);
  // An invalid colour (the default) paints the system's button face.
  void SetBackColor(const QColor& colour);
  // Appends an enabled button. A null picture leaves an empty button that
  // still works.
  void AddButton(const QIcon& picture, unsigned commandId, const QString& toolTip);

  enum class Frame { None, Raised, Sunken };

  int ButtonCount() const { return static_cast<int>(m_arrButtons.size()); }
  // The area of a button's frame, where it takes the mouse.
  QRect ButtonRect(int index) const { return m_arrRects.value(index); }
  Frame FrameOf(int index) const;
  int HotButton() const { return m_nHot; }
  int PressedButton() const { return m_nPressed; }
  int AfterRelease() const { return m_nAfterRelease; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void Command(unsigned commandId);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Button {
    QIcon picture;
    unsigned commandId = 0;
    bool enabled = true;
  };

  void Layout();
  // The enabled button whose frame holds point, or -1.
  int EnabledButtonAt(const QPoint& point) const;
  QRect PictureRect(const QRect& cell) const;

  int m_nAfterRelease = -1;
  int m_nPressed = -1;
  int m_nHot = -1;
  QColor m_crBack;
  QVector<Button> m_arrButtons;
  QVector<QRect> m_arrRects;
  QVector<QString> m_arrToolTips;
  QSize m_sizeImage{16, 16};
  QSize m_sizeButton{20, 20};
};

}  // namespace velto
