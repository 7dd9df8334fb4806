#pragma once
// The main window: the browser view, the menus and the share status bar.

#include <QMainWindow>
#include <map>

class QAction;

namespace velto {

class CVeltoApp;
class CVeltoView;
class CShareStatusBar;
class CHelpWindow;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(CVeltoApp& app);

  // The view's first update: starts the server and loads the gallery.
  void OnInitialUpdate();
  // Shows the window maximized when "Window" is 1, else in its normal size.
  void ShowAsStored();

  void OnWebShare();
  void OnCheckForUpdates();
  void OnHelpContents();
  // Reads "WebShare" and shows it in the status bar.
  void RefreshShareDisplay();
  // The thumbnails made ahead, as far as they have come; every second.
  void RefreshWarmingDisplay();
  static constexpr int kWarmingLookMs = 1000;

  CVeltoView& View() { return *m_pView; }
  CShareStatusBar& StatusBar() { return *m_wndStatusBar; }
  QAction* Action(int command) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Four fifths of a maximized window's width, seven eighths of its height
  // plus 25 pixels, centred on the screen.
  void PlaceInitially();
  void CreateMenus();
  void Run(int command);

  CVeltoApp& m_app;
  CVeltoView* m_pView;
  CShareStatusBar* m_wndStatusBar;
  CHelpWindow* m_pHelpWindow = nullptr;
  std::map<int, QAction*> m_actions;
};

}  // namespace velto
