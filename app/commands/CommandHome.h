#pragma once
// What a command of velto-server works on: the home's settings, catalogue
// and album list, opened without the server and without the home's lock,
// so a command runs beside a running server. Messages go to standard error.

#include <string>

#include "app/dialogs/Prompt.h"
#include "catalogue/AlbumListCache.h"
#include "catalogue/Catalog.h"
#include "platform/ConfigFile.h"

namespace velto {

// The exit codes of a command.
inline constexpr int kCommandDone = 0;
inline constexpr int kCommandFailed = 1;   // the home or a file could not be used
inline constexpr int kCommandRefused = 2;  // the input was refused; nothing was changed

struct CommandHome {
  std::string home;
  int port = -1;  // --port, when given
  CConfigFile config;
  CCatalog catalog;
  CAlbumListCache albums;
};

// Lays out a new home first (under its lock), then opens the settings and
// the catalogue. false with error when the home cannot be used.
bool OpenCommandHome(CommandHome& target, const std::string& installSource, std::string& error);

// The dialogs' prompt on a terminal: texts go to standard error, and a
// question is answered yes, since the command itself was the request.
class CTerminalPrompt : public CPrompt {
 public:
  void Inform(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  // True once a message was shown: the command was refused.
  bool Refused() const { return m_bRefused; }

 private:
  bool m_bRefused = false;
};

// "velto-server: " + text on standard error; returns code.
int CommandError(int code, const std::string& text);

}  // namespace velto
