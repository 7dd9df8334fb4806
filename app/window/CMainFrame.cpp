/*
 * Builds the main window and ties its menus, gallery view and status bar together. A triggered
 * menu action carries its command id to Run, which passes it to the view, a dialog or a handler
 * here. OnInitialUpdate must follow construction, because the view starts the server there and the
 * share address needs its port. The share panes are refreshed from the settings, while a timer
 * polls the thumbnail figures. Closing stores the maximized state that ShowAsStored reads.
 */
#include "app/window/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>

#include "app/VeltoApp.h"
#include "app/dialogs/Dialogs.h"
#include "app/dialogs/WebShareSetting.h"
#include "app/window/AppTitle.h"
#include "app/window/CHelpWindow.h"
#include "app/window/CShareStatusBar.h"
#include "app/window/CVeltoView.h"
#include "app/window/MenuCommands.h"
#include "app/window/OpenUrl.h"
#include "app/window/Pictures.h"
#include "gallery/thumbnails/WarmingProgress.h"
#include "platform/Settings.h"

namespace velto {

CMainFrame::CMainFrame(CVeltoApp& app)
    : m_app(app), m_pView(new CVeltoView(app, this)), m_wndStatusBar(new CShareStatusBar(this)) {
  setObjectName("mainFrame");
  // The title is the template's own, never followed by a document name.
  setWindowTitle(MainWindowTitle());
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
  setWindowIcon(icon);
  setCentralWidget(m_pView);
  setStatusBar(m_wndStatusBar);
  CreateMenus();
  RefreshShareDisplay();
  PlaceInitially();
  // The worker never calls the window: its figures are looked at here.
  auto* warming = new QTimer(this);
  connect(warming, &QTimer::timeout, this, &CMainFrame::RefreshWarmingDisplay);
  warming->start(kWarmingLookMs);
}

void CMainFrame::RefreshWarmingDisplay() {
  // Without progress to read, the panes keep what they last showed.
  if (const CWarmingProgress* progress = m_app.Warming()) m_wndStatusBar->ShowWarming(progress->Read());
}

void CMainFrame::PlaceInitially() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  // Multiplying before dividing keeps the integer fractions: an available area of 1920 by 1040
  // gives 1536 by 935, placed 192 from its left and 52 from its top.
  resize(area.width() * 4 / 5, area.height() * 7 / 8 + 25);
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void CMainFrame::CreateMenus() {
  std::map<QString, QMenu*> menus;
  for (const MenuItem& item : kMainMenu) {
    // A new key yields a null pointer, so the first item of a menu creates it. The bar therefore
    // follows the table's order, not the map's sorted one.
    QMenu*& menu = menus[item.menu];
    if (!menu) menu = menuBar()->addMenu(item.menu);
    if (item.separatorBefore) menu->addSeparator();
    // The shortcut's text is cut off: "&Contents\tF1" becomes "&Contents".
    QString text = QString(item.text).section('\t', 0, 0);
    QAction* action = menu->addAction(text);
    action->setStatusTip(item.prompt);
    int command = item.command;
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    m_actions[command] = action;
  }
  // F1 works wherever the focus is, the browser view included.
  QAction* help = m_actions[kCmdHelpContents];
  // The table must keep its help entry: without it the lookup above would give null.
  help->setShortcut(QKeySequence(Qt::Key_F1));
  help->setShortcutContext(Qt::ApplicationShortcut);
  addAction(help);
}

QAction* CMainFrame::Action(int command) const {
  auto found = m_actions.find(command);
  // Looked up with find, since indexing would insert a null action for an unknown id.
  return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::Run(int command) {
  switch (command) {
    case kCmdExit: close(); break;
    case kCmdAlbumManager: m_pView->OnAlbumManager(); break;
    case kCmdBackgroundMusic: m_pView->OnBackgroundMusic(); break;
    case kCmdWebShare: OnWebShare(); break;
    case kCmdShareLinks: RunShareLinks(m_app, this); break;
    case kCmdNewWindow: m_pView->OnNewWindow(); break;
    case kCmdHelpContents: OnHelpContents(); break;
    case kCmdCheckForUpdates: OnCheckForUpdates(); break;
    case kCmdAbout: m_pView->OnAbout(); break;
  }
}

// The status bar was drawn before the server listened: its address is
// the one the start loop found, or none.
void CMainFrame::OnInitialUpdate() {
  m_pView->OnInitialUpdate();
  RefreshShareDisplay();
}

void CMainFrame::ShowAsStored() {
  if (CSettings(m_app.m_config).WindowMaximized()) {
    showMaximized();
  } else {
    show();
  }
}

void CMainFrame::OnWebShare() {
  RunWebShare(m_app, this);
  // Read again whatever the dialog's outcome, so the bar matches the stored setting.
  RefreshShareDisplay();
}

void CMainFrame::OnCheckForUpdates() { OpenUrl(CSettings(m_app.m_config).UpdateUrl()); }

void CMainFrame::OnHelpContents() {
  // Made at the first request, then reused.
  if (!m_pHelpWindow) m_pHelpWindow = new CHelpWindow(this);
  m_pHelpWindow->ShowTopic(QString::fromStdString(m_app.m_szHelpFile));
}

void CMainFrame::RefreshShareDisplay() {
  // No address while no server listens: none would answer it.
  const int port = m_app.ListeningPort();
  const std::string address =
      port ? CWebShareSetting(m_app.m_config, m_app.m_strHostAddress, port).ViewUrl() : std::string();
  // The address is passed even while sharing is off; the status bar hides it then.
  m_wndStatusBar->ShowShare(CSettings(m_app.m_config).WebShare(), QString::fromStdString(address));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The Exit command also ends here, through close().
  CSettings(m_app.m_config).SetWindowMaximized(isMaximized());
  if (m_pHelpWindow) m_pHelpWindow->close();
  event->accept();
}

bool CMainFrame::event(QEvent* event) {
  // A menu item that loses the highlight sends an empty prompt: the pane
  // then shows its idle text instead of going blank.
  if (event->type() == QEvent::StatusTip) {
    QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    m_wndStatusBar->showMessage(tip.isEmpty() ? QString(kIdleText) : tip);
    // Passing the event on would let QMainWindow show the raw tip and blank the pane after all.
    return true;
  }
  return QMainWindow::event(event);
}

}  // namespace velto
