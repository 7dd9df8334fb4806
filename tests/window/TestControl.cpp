/*
 * Lets a test drive the running window through text lines: commands come in on stdin, answers and
 * events go out on stdout. The notifier calls ReadCommands from the event loop, which cuts the
 * input into lines and gives each to Handle. Handle finds widgets and menu items by their visible
 * text or index and answers with one line. Work that may open a dialog or end the program is put
 * off to the next turn of the loop, after the answer is out. SetFrame must have been called before
 * commands can work.
 */
#include "tests/window/TestControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>
#include <QScreen>
#include <QWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEnginePage>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/VeltoApp.h"
#include "app/controls/ButtonBar.h"
#include "app/dialogs/MessageBox.h"
#include "app/window/CMainFrame.h"
#include "app/window/CShareStatusBar.h"
#include "app/window/CVeltoView.h"

// The first step of a real key press, which the shortcut map answers.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace velto {

namespace {

// Menu texts carry an access key mark and perhaps a shortcut after a tab: "&Open\tCtrl+O" becomes
// "Open", which is what a command names.
QString WithoutMnemonic(QString text) { return text.remove('&').section('\t', 0, 0); }

}  // namespace

bool CTestControl::Enabled() {
  const char* value = std::getenv("VELTO_TEST_CONTROL");
  // Only the exact value "1" switches the control on.
  return value && std::string(value) == "1";
}

std::string CTestControl::ProgramFolder(const std::string& executableFolder) const {
  const char* dir = std::getenv("VELTO_PROGRAM_DIR");
  // A variable that is set but empty counts as unset.
  return dir && *dir ? std::string(dir) : executableFolder;
}

CTestControl::CTestControl() : m_pNotifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
  connect(m_pNotifier, &QSocketNotifier::activated, this, &CTestControl::ReadCommands);
  SetMessageHook([](QWidget*, const QString& text, MessageIcon) {
    // Line breaks become blanks, as the reader of stdout takes one line for one report.
    Say("message " + QString(text).replace('\n', ' '));
    return true;
  });
}

void CTestControl::SetFrame(CMainFrame* frame) {
  m_pFrame = frame;
  // Reports every finished load by itself, without a command, so such a line can fall between
  // other answers.
  connect(&frame->View(), &QWebEngineView::loadFinished, this, [frame](bool ok) {
    Say(QString("loaded %1 %2").arg(frame->View().url().toString()).arg(ok ? 1 : 0));
  });
}

void CTestControl::Say(const QString& text) {
  std::fputs((text + "\n").toUtf8().constData(), stdout);
  // Stdout is fully buffered when it is a pipe, so without the flush the test would wait for an
  // answer still held here.
  std::fflush(stdout);
}

void CTestControl::ReadCommands() {
  char buffer[4096];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    // At the end of input the descriptor stays readable, and the notifier would fire without
    // pause.
    m_pNotifier->setEnabled(false);
    return;
  }
  m_pending.append(buffer, n);
  for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
    // Decoded only once the line is complete, so a character split between two reads comes out
    // whole. An unfinished line stays in m_pending until its line break arrives.
    QString line = QString::fromUtf8(m_pending.left(end));
    // The line is removed before it is handled, so a nested call of ReadCommands would not meet it
    // again.
    m_pending.remove(0, end + 1);
    Handle(line);
  }
}

// Looks again every 50 ms until the window is active; when the tries run out, the key is sent all
// the same.
void CTestControl::PressWhenActive(QKeyCombination key, int triesLeft) {
  if (!m_pFrame->isActiveWindow() && triesLeft > 0) {
    QTimer::singleShot(50, this, [this, key, triesLeft] { PressWhenActive(key, triesLeft - 1); });
    return;
  }
  qt_sendShortcutOverrideEvent(m_pFrame->windowHandle(), 0, key.key(), key.keyboardModifiers());
}

// A modal dialog blocks the frame, so the commands that fill in or click widgets look in the
// dialog while one is open.
QWidget* CTestControl::InputWindow() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return m_pFrame;
}

void CTestControl::Handle(const QString& line) {
  QString command = line.section(' ', 0, 0);
  // Everything after the first blank is kept together, so labels and paths may contain blanks.
  QString rest = line.section(' ', 1);
  if (!m_pFrame) {
    Say("error no window yet");
    return;
  }
  CVeltoView& view = m_pFrame->View();
  if (command == "state") {
    // Each arg call fills the lowest number still open, so the numbers follow the calls below and
    // not the places in the text: the title is sixth to be filled but printed last. There its
    // blanks cannot be taken for the start of another field, and the share text has its own blanks
    // replaced.
    const char* const format = "state port=%1 url=%2 maximized=%3 geometry=%7 screen=%8 share=%4 bitmap=%5 address=%9 title=%6";
    QRect normal = m_pFrame->normalGeometry();
    QRect screen = m_pFrame->screen()->availableGeometry();
    Say(QString(format)
            .arg(view.m_strHomeUrl.empty() ? 0 : QUrl(QString::fromStdString(view.m_strHomeUrl)).port())
            .arg(view.url().toString())
            .arg(m_pFrame->isMaximized() ? 1 : 0)
            .arg(m_pFrame->StatusBar().ShareText().replace(' ', '_'))
            .arg(m_pFrame->StatusBar().m_nBitmapId)
            .arg(m_pFrame->windowTitle())
            .arg(QString("%1,%2,%3x%4").arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height()))
            .arg(QString("%1x%2").arg(screen.width()).arg(screen.height()))
            .arg(m_pFrame->StatusBar().ShareAddress().isEmpty() ? "-" : m_pFrame->StatusBar().ShareAddress()));
  } else if (command == "grab") {
    Say(QString("grabbed %1 %2").arg(rest).arg(m_pFrame->grab().save(rest, "PNG") ? 1 : 0));
  } else if (command == "js") {
    // The page answers later, so the "js" line may come after the answers to commands sent after
    // this one.
    view.page()->runJavaScript(rest, [](const QVariant& result) {
      Say("js " + result.toString().replace('\n', ' '));
    });
  } else if (command == "trigger") {
    for (QAction* action : m_pFrame->findChildren<QAction*>()) {
      if (WithoutMnemonic(action->text()) != rest) continue;
      Say("triggered " + rest);
      // After the answer: the command may open a dialog with its own loop.
      QTimer::singleShot(0, action, &QAction::trigger);
      return;
    }
    Say("error no menu item " + rest);
  } else if (command == "hover") {
    // Opens the item's menu with the item highlighted, as the mouse would.
    for (QAction* action : m_pFrame->findChildren<QAction*>()) {
      if (WithoutMnemonic(action->text()) != rest) continue;
      // An action can belong to other widgets as well as a menu; only a menu can be opened and
      // highlighted.
      for (QObject* owner : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (!menu) continue;
        // Opened from the menu bar, so its prompts reach the frame as a
        // user's would.
        m_pFrame->menuBar()->setActiveAction(menu->menuAction());
        // The pointer goes onto the item too: a menu whose pointer is
        // elsewhere drops its highlight when the pointer's crossing arrives.
        QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(action).center()));
        menu->setActiveAction(action);
        Say("hover 1");
        return;
      }
    }
    Say("hover 0");
  } else if (command == "unhover") {
    m_pFrame->menuBar()->setActiveAction(nullptr);
    for (QMenu* menu : m_pFrame->findChildren<QMenu*>()) menu->hide();
    Say("unhover");
  } else if (command == "warming") {
    Say("warming " + m_pFrame->StatusBar().WarmingText() + "|" + m_pFrame->StatusBar().CacheText());
  } else if (command == "prompt") {
    Say("prompt " + m_pFrame->StatusBar().currentMessage());
  } else if (command == "modal") {
    QWidget* modal = QApplication::activeModalWidget();
    Say("modal " + (modal ? modal->windowTitle() : QString("none")));
  } else if (command == "set-text") {
    auto edits = InputWindow()->findChildren<QLineEdit*>();
    int index = rest.section(' ', 0, 0).toInt();
    // The index counts from 0 in the order findChildren gives: "set-text 1 my name" puts "my name"
    // into the second field.
    bool done = index >= 0 && index < edits.size();
    if (done) edits[index]->setText(rest.section(' ', 1));
    Say(QString("set-text %1").arg(done ? 1 : 0));
  } else if (command == "check") {
    // The last word is the state and all before it the label: "check Show names 1" ticks "Show
    // names". Another last word than "1" clears the box.
    QString text = rest.section(' ', 0, -2);
    bool done = false;
    for (QCheckBox* box : InputWindow()->findChildren<QCheckBox*>()) {
      if (WithoutMnemonic(box->text()) != text) continue;
      box->setChecked(rest.section(' ', -1) == "1");
      done = true;
    }
    Say(QString("check %1").arg(done ? 1 : 0));
  } else if (command == "click") {
    for (QAbstractButton* button : InputWindow()->findChildren<QAbstractButton*>()) {
      // Hidden buttons are passed over, so that one with the same text on show can still be found.
      if (WithoutMnemonic(button->text()) != rest || !button->isVisible()) continue;
      Say("clicked 1");
      // Put off like a menu command, since a click may start a dialog whose loop would hold up
      // this call.
      QTimer::singleShot(0, button, &QAbstractButton::click);
      return;
    }
    Say("clicked 0");
  } else if (command == "bar-click") {
    // A real press and release on the button, as a mouse would give them.
    auto bars = InputWindow()->findChildren<CButtonBar*>();
    int index = rest.toInt();
    if (bars.isEmpty() || index < 0 || index >= bars.front()->ButtonCount()) {
      Say("bar-clicked 0");
      return;
    }
    CButtonBar* bar = bars.front();
    QPointF centre = QRectF(bar->ButtonRect(index)).center();
    Say("bar-clicked 1");
    // The bar is the timer's context, so nothing is sent if it is destroyed before the timer
    // fires.
    QTimer::singleShot(0, bar, [bar, centre] {
      QPointF global = bar->mapToGlobal(centre);
      QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(bar, &press);
      // The buttons argument tells what is still held after the event: the left button for the
      // press, none for the release.
      QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(bar, &release);
    });
  } else if (command == "windows") {
    QStringList titles;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) titles << window->windowTitle();
    }
    // Qt promises no order for its top-level widgets; sorting makes the answer comparable.
    titles.sort();
    Say("windows " + titles.join('|'));
  } else if (command == "key") {
    QKeySequence key(rest);
    if (key.isEmpty()) {
      Say("key 0");
      return;
    }
    Say("key 1");
    // Keys go to the active window; a display without a window manager
    // activates none by itself.
    m_pFrame->activateWindow();
    // Only the first chord of the sequence is sent. With 100 tries of 50 ms the wait for
    // activation lasts about five seconds at most, and "key 1" has been answered before it.
    PressWhenActive(key[0], 100);
  } else if (command == "maximize") {
    m_pFrame->showMaximized();
    Say("maximize");
  } else if (command == "close") {
    // Answered first, because closing the frame may end the program.
    Say("close");
    QTimer::singleShot(0, m_pFrame, &QWidget::close);
  } else {
    Say("error unknown command " + command);
  }
}

}  // namespace velto
