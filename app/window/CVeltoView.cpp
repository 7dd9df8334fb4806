#include "app/window/CVeltoView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>

#include "app/PortLoop.h"
#include "app/VeltoApp.h"
#include "app/dialogs/Dialogs.h"
#include "app/window/OpenUrl.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

// A text as a script string literal.
QString ScriptString(const std::string& text) {
  QJsonDocument wrapped(QJsonArray{QString::fromStdString(text)});
  QString array = QString::fromUtf8(wrapped.toJson(QJsonDocument::Compact));
  return array.mid(1, array.size() - 2);
}

}  // namespace

CVeltoView::CVeltoView(CVeltoApp& app, QWidget* parent) : QWebEngineView(parent), m_app(app) {
  setObjectName("veltoView");
  if (!app.m_strHome.empty()) {
    m_pProfile = std::make_unique<QWebEngineProfile>("velto");
    m_pProfile->setPersistentStoragePath(QString::fromStdString(JoinPath(app.m_strHome, "browser")));
    m_pProfile->setCachePath(QString::fromStdString(JoinPath(app.m_strHome, "browser/cache")));
    m_pProfile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    setPage(new QWebEnginePage(m_pProfile.get(), this));
  }
}

// The page goes before its profile, which must outlive every page on it.
CVeltoView::~CVeltoView() {
  if (m_pProfile) delete page();
}

void CVeltoView::OnInitialUpdate() {
  if (int port = StartOnFirstFreePort(m_app)) {
    char home[32];
    std::snprintf(home, sizeof home, "http://127.0.0.1:%d/", port);
    m_strHomeUrl = home;
    load(QUrl(QString::fromLatin1(home)));
    return;
  }
  if (m_app.m_strHome.empty()) {
    load(QUrl());
    return;
  }
  load(QUrl::fromLocalFile(QString::fromStdString(JoinPath(m_app.m_strHome, "welcome.htm"))));
}

void CVeltoView::OnAlbumManager() {
  if (RunAlbumManager(m_app, this)) NavigateFrame("fra_1", m_strHomeUrl + "folder.htm");
}

void CVeltoView::OnBackgroundMusic() {
  if (RunBackgroundMusic(m_app, this)) NavigateFrame("fra_0", m_strHomeUrl + "music.htm");
}

void CVeltoView::OnAbout() { RunAbout(this); }

void CVeltoView::OnNewWindow() { OpenUrl(m_strHomeUrl); }

void CVeltoView::NavigateFrame(const QString& frame, const std::string& address) {
  // A frame of the main page only: the other frame (the music that plays,
  // the album list being read) must not be disturbed.
  page()->runJavaScript(QString("(function(){var f=window.frames[%1];if(f)f.location.href=%2;})();")
                            .arg(ScriptString(frame.toStdString()), ScriptString(address)));
}

}  // namespace velto
