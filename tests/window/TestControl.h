#pragma once
// A control for tests only, built into velto-test and never into velto:
// with VELTO_TEST_CONTROL=1 in the environment the program reads one
// command a line on standard input and answers on standard output, so a
// test can drive the real program under a display.
//
//   state                 -> "state port=91 url=... maximized=0 geometry=X,Y,WxH screen=WxH share=... bitmap=138 title=..."
//   grab FILE             -> "grabbed FILE 1"   (the main window as a PNG)
//   js CODE               -> "js RESULT"        (CODE run in the page, its value as text)
//   trigger TEXT          -> "triggered TEXT"   (the menu item, run after the answer)
//   hover TEXT            -> "hover 1"          (the item highlighted in its open menu)
//   unhover               -> "unhover"          (every menu closed)
//   prompt                -> "prompt TEXT"      (the status bar's message pane)
//   modal                 -> "modal TITLE"      (the window that has the input, "none")
//   set-text N TEXT       -> "set-text 1"       (the N-th line edit of that window)
//   check TEXT 0|1        -> "check 1"
//   click TEXT            -> "clicked 1"        (a button by its text, run after the answer)
//   bar-click N           -> "bar-clicked 1"    (button N of the window's button bar, after the answer)
//   key F1                -> "key 1"            (the key pressed on the main window, after the answer)
//   windows               -> "windows A|B"      (titles of the shown windows, sorted)
//   maximize / close      -> "maximize" / "close"
// Unasked: "loaded URL 1|0" after each page load, "message TEXT" for a
// message box (answered with OK at once).

#include <QObject>
#include <QKeyCombination>
#include <QString>

#include "app/window/WindowHooks.h"

class QSocketNotifier;
class QWidget;

namespace velto {

class CMainFrame;

class CTestControl : public QObject, public CWindowHooks {
  Q_OBJECT

 public:
  static bool Enabled();
  CTestControl();
  void SetFrame(CMainFrame* frame) override;
  // velto-test is built beside the tests, out of the folder that is served
  // and installed; VELTO_PROGRAM_DIR names the build's program folder.
  std::string ProgramFolder(const std::string& executableFolder) const override;

 private:
  void ReadCommands();
  void Handle(const QString& line);
  static void Say(const QString& text);
  QWidget* InputWindow() const;
  void PressWhenActive(QKeyCombination key, int triesLeft);

  QSocketNotifier* m_pNotifier;
  QByteArray m_pending;
  CMainFrame* m_pFrame = nullptr;
};

}  // namespace velto
