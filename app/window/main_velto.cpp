// velto: the desktop program. The same start-up and shut-down as
// velto-server, with the main window on top.

#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/HomeSetup.h"
#include "app/ServerOptions.h"
#include "app/VeltoApp.h"
#include "app/dialogs/MessageBox.h"
#include "app/window/CMainFrame.h"
#include "app/window/WindowHooks.h"

namespace {

using namespace velto;

constexpr const char* kUsage =
    "Usage: velto [--home DIR]\n"
    "The photo album manager's window, with the gallery served by its own server.\n"
    "\n"
    "  --home DIR  the home folder: settings, catalogue, albums, music list,\n"
    "              log and web root (default: $VELTO_HOME, else the folder of\n"
    "              this program, or ~/.local/share/velto for an installed copy).\n"
    "  --help      show this text.\n";

// The browser's sandbox refuses to start for root; only then is it left out.
void AllowBrowserAsRoot() {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

std::vector<std::string> OwnArguments(const QStringList& arguments) {
  std::vector<std::string> own;
  for (qsizetype i = 1; i < arguments.size(); ++i) own.push_back(arguments[i].toStdString());
  return own;
}

}  // namespace

int main(int argc, char** argv) {
  AllowBrowserAsRoot();
  QApplication qtApp(argc, argv);
  // The browser's start-up report is for its developers, not our users.
  QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
  QApplication::setApplicationName("velto");
  QApplication::setDesktopFileName("velto");

  // Qt has taken its own options (-platform and the like) out by now.
  ServerOptions options = ParseServerOptions(OwnArguments(QApplication::arguments()));
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.error.empty() && options.port >= 0) options.error = "--port is an option of velto-server";
  if (!options.error.empty()) {
    std::fprintf(stderr, "velto: %s\n\n%s", options.error.c_str(), kUsage);
    return 2;
  }

  std::unique_ptr<CWindowHooks> hooks = MakeWindowHooks();

  StartupOptions startup;
  startup.home = ChooseHome(options.home);
  startup.programFolder = hooks->ProgramFolder(ExecutableFolder());
  startup.installSource = InstallationSource(startup.programFolder);
  startup.programName = argv[0];
  if (startup.home.empty()) {
    ShowMessage(nullptr, "Cannot find a home folder for the photo albums; start velto with --home DIR.",
                MessageIcon::Error);
    return 1;
  }

  CVeltoApp app;
  std::string error;
  switch (app.InitInstance(startup, error)) {
    case StartupResult::Started: break;
    case StartupResult::AlreadyRunning:
      ShowMessage(nullptr, kAlreadyRunningText, MessageIcon::Information);
      return 1;
    default:
      ShowMessage(nullptr, QString::fromStdString(error), MessageIcon::Error);
      return 1;
  }

  int code = 0;
  {
    CMainFrame frame(app);
    hooks->SetFrame(&frame);
    frame.OnInitialUpdate();
    frame.ShowAsStored();
    code = QApplication::exec();
    // The frame and its browser go before the server stops, so no page
    // load is left waiting on it.
  }
  hooks.reset();
  app.ExitInstance();
  return code;
}
