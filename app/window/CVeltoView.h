#pragma once
// The browser view: it starts the server and shows the gallery from it,
// exactly as a visitor's browser would see it.

#include <QWebEngineView>
#include <memory>
#include <string>

class QWebEngineProfile;

namespace velto {

class CVeltoApp;

class CVeltoView : public QWebEngineView {
  Q_OBJECT

 public:
  CVeltoView(CVeltoApp& app, QWidget* parent);
  ~CVeltoView() override;

  // The server start loop: the first port from 91 up that listens, then the
  // gallery's home page; the local welcome page when none does.
  void OnInitialUpdate();

  void OnAlbumManager();
  void OnBackgroundMusic();
  void OnAbout();
  void OnNewWindow();

  // Reloads one frame of the gallery's main page, leaving the rest alone.
  void NavigateFrame(const QString& frame, const std::string& address);

  // "http://127.0.0.1:PORT/" once the server listens, else empty.
  std::string m_strHomeUrl;

 private:
  CVeltoApp& m_app;
  // The gallery's cookies (the chosen theme, the page type) outlive a run,
  // as a browser's do; they are kept in the home.
  std::unique_ptr<QWebEngineProfile> m_pProfile;
};

}  // namespace velto
