/*
 * Shows help pages in a browser view that fills a separate window. The same window can be reused,
 * as ShowTopic replaces its page.
 */
#include "app/window/CHelpWindow.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/window/AppTitle.h"

namespace velto {

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), m_pBrowser(new QWebEngineView(this)) {
  setObjectName("helpWindow");
  setWindowTitle(MainWindowTitle() + " Help");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pBrowser);
  resize(720, 560);
}

void CHelpWindow::ShowTopic(const QString& file) {
  m_pBrowser->load(QUrl::fromLocalFile(file));
  // For a window already visible show changes nothing, so raising and activating bring it forward.
  show();
  raise();
  activateWindow();
}

}  // namespace velto
