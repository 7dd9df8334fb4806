#pragma once
// The help viewer: a window of its own on the help page of the home.

#include <QWidget>

class QWebEngineView;

namespace velto {

class CHelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CHelpWindow(QWidget* owner);
  // Loads the page (a missing file shows the browser's own error page),
  // then shows and raises the window.
  void ShowTopic(const QString& file);

 private:
  QWebEngineView* m_pBrowser;
};

}  // namespace velto
