#include "app/window/CShareStatusBar.h"

#include <QBitmap>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "app/window/Pictures.h"
#include "gallery/thumbnails/WarmingProgress.h"

namespace velto {

// The owner-drawn pane: it leaves its drawing to the status bar.
class CShareStatusBar::PicturePane : public QWidget {
 public:
  explicit PicturePane(CShareStatusBar* bar) : QWidget(bar), m_pBar(bar) {
    // As wide as the text "123", as the pane's indicator is, but never
    // narrower than the picture, which small fonts would cut off.
    setFixedWidth(std::max(fontMetrics().horizontalAdvance("123"), SharePicture(kNotSharedPicture).width()));
    setMinimumHeight(18);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    m_pBar->DrawItem(painter, 1, rect());
  }

 private:
  CShareStatusBar* m_pBar;
};

CShareStatusBar::CShareStatusBar(QWidget* parent)
    : QStatusBar(parent),
      m_nBitmapId(kNotSharedPicture),
      m_pPicturePane(new PicturePane(this)),
      m_pShareText(new QLabel(kNotSharedText, this)),
      m_pShareAddress(new QLabel(this)),
      m_pWarming(new QLabel(this)),
      m_pCache(new QLabel(this)) {
  setObjectName("statusBar");
  // Wide enough for the longer of the two texts.
  m_pShareText->setMinimumWidth(m_pShareText->fontMetrics().horizontalAdvance(kNotSharedText) + 4);
  addPermanentWidget(m_pPicturePane);
  addPermanentWidget(m_pShareText);
  m_pShareAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pShareAddress->hide();
  addPermanentWidget(m_pShareAddress);
  m_pWarming->setObjectName("warming");
  m_pWarming->hide();
  m_pCache->setObjectName("thumbnailCache");
  m_pCache->hide();
  // Left of the share panes, which always keep their places.
  insertPermanentWidget(0, m_pCache);
  insertPermanentWidget(0, m_pWarming);
  showMessage(kIdleText);
}

void CShareStatusBar::ShowShare(bool shared, const QString& address) {
  m_nBitmapId = shared ? kSharedPicture : kNotSharedPicture;
  update();
  m_pPicturePane->update();
  m_pShareText->setText(shared ? kSharedText : kNotSharedText);
  m_pShareAddress->setText(shared ? address : QString());
  m_pShareAddress->setVisible(shared && !address.isEmpty());
}

QString CShareStatusBar::ShareText() const { return m_pShareText->text(); }

QString CShareStatusBar::ShareAddress() const { return m_pShareAddress->text(); }

void CShareStatusBar::ShowWarming(const WarmingFigures& figures) {
  m_pWarming->setText(figures.running ? QString::fromStdString(velto::WarmingText(figures)) : QString());
  m_pWarming->setVisible(figures.running);
  const bool known = figures.running || figures.rounds > 0;
  std::string cache = "Thumbnail cache: " + CacheSizeText(figures.cacheBytes);
  if (figures.limitBytes) cache += " of " + CacheSizeText(figures.limitBytes);
  if (figures.capped) cache += ", full";
  m_pCache->setText(known ? QString::fromStdString(cache) : QString());
  m_pCache->setVisible(known);
}

QString CShareStatusBar::WarmingText() const { return m_pWarming->text(); }

QString CShareStatusBar::CacheText() const { return m_pCache->text(); }

void CShareStatusBar::DrawItem(QPainter& painter, int pane, const QRect& rect) {
  if (pane != 1) return;  // the other panes are plain text the bar draws itself
  QPixmap picture = QPixmap::fromImage(SharePicture(m_nBitmapId));
  if (picture.isNull()) return;
  picture.setMask(picture.createMaskFromColor(Qt::white));
  painter.drawPixmap(rect.topLeft(), picture);
}

}  // namespace velto
