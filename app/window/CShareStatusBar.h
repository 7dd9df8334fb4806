#pragma once
// The status bar that always tells whether the album is shared: pane 0 the
// menu prompts, pane 1 the share picture, pane 2 the share text.

#include <QStatusBar>

class QLabel;
class QPainter;

namespace velto {

struct WarmingFigures;

inline constexpr const char* kSharedText = "The photo album is shared";
inline constexpr const char* kNotSharedText = "The photo album not shared";
inline constexpr const char* kIdleText = "Ready";

class CShareStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit CShareStatusBar(QWidget* parent = nullptr);

  // Picture 139 and the shared text when on, 138 and the other text when off;
  // while shared, the address other machines use in a pane of its own.
  void ShowShare(bool shared, const QString& address = QString());
  QString ShareText() const;
  QString ShareAddress() const;
  // The thumbnails made ahead: "Preparing thumbnails: 1,234 of 5,000" while
  // they are made, and the cache's size once it is known.
  void ShowWarming(const WarmingFigures& figures);
  QString WarmingText() const;
  QString CacheText() const;

  // Draws one pane. Pane 1 is the picture m_nBitmapId at the top-left
  // corner, white left transparent.
  virtual void DrawItem(QPainter& painter, int pane, const QRect& rect);

  unsigned m_nBitmapId;

 private:
  class PicturePane;

  PicturePane* m_pPicturePane;
  QLabel* m_pShareText;
  QLabel* m_pShareAddress;
  QLabel* m_pWarming;
  QLabel* m_pCache;
};

}  // namespace velto
