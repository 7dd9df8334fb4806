/*
 * Prepares what a command works on and prints its messages. Opening keeps a fixed order: the home
 * folder is created, a new home is laid out under the lock, then the settings path is set and the
 * catalogue opened. The first step that fails ends it with a text in error.
 */
#include "app/commands/CommandHome.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/HomeSetup.h"
#include "app/SingleInstance.h"
#include "platform/FullPath.h"

namespace velto {

bool OpenCommandHome(CommandHome& target, const std::string& installSource, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(target.home, ec);
  if (ec) {
    error = "cannot create the home " + target.home + ": " + ec.message();
    return false;
  }
  if (NeedsInstallation(target.home)) {
    // A server that holds the lock has laid the home out already.
    CSingleInstance lock;
    // Tested again once the lock is held, since another process may have finished the layout
    // between the first test and Acquire.
    if (lock.Acquire(target.home) == CSingleInstance::Result::Held && NeedsInstallation(target.home) &&
        !InstallHome(installSource, target.home, error))
      return false;
  }
  target.config.SetPath(JoinPath(target.home, "velto.conf"));
  if (target.catalog.PrepareHomeDatabase(target.home) != kCatalogOk) {
    error = "cannot open the catalogue in " + target.home;
    return false;
  }
  return true;
}

void CTerminalPrompt::Inform(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  m_bRefused = true;
}

void CTerminalPrompt::ShowError(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  m_bRefused = true;
}

bool CTerminalPrompt::AskYesNo(const std::string&) { return true; }

int CommandError(int code, const std::string& text) {
  std::fprintf(stderr, "velto-server: %s\n", text.c_str());
  return code;
}

}  // namespace velto
