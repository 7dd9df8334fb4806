// "share on | off | status | password set | password clear | positions on |
// positions off | map ADDRESS | map none", and "share link ..."
// (ShareLinkCommands.cpp).

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

#include "app/OwnAddress.h"
#include "app/VeltoApp.h"
#include "app/commands/CommandHome.h"
#include "app/commands/Commands.h"
#include "app/commands/ShareStatus.h"
#include "app/dialogs/WebShareSetting.h"
#include "gallery/access/GuestSessions.h"
#include "platform/FullPath.h"
#include "platform/Settings.h"

namespace velto {

namespace {

constexpr int kDefaultPort = 91;

}  // namespace

// The prompt goes to standard error, which keeps standard output for the command's result. When
// input is piped, nothing is printed and no terminal setting is touched.
bool ReadHiddenLine(const char* prompt, std::string& password) {
  const bool terminal = isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (terminal) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
      termios quiet = saved;
      // Only ECHO is cleared, so line editing such as backspace still works. TCSAFLUSH also drops
      // whatever was typed before the prompt.
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
  }
  bool read = static_cast<bool>(std::getline(std::cin, password));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter that ended the line was not echoed, so the line break is written here.
    std::fputs("\n", stderr);
  }
  // getline removes the '\n' but not the '\r' of a Windows line end: "abc\r\n" arrives as "abc\r"
  // and leaves as "abc".
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return read;
}

namespace {

// Guest sessions are closed only after the new password was stored; a refused password leaves them
// as they are.
int SetPassword(CWebShareSetting& setting, CommandHome& home) {
  std::string password;
  // A failed read is passed on as an empty password, so the setting gives the answer and its
  // message is shown.
  if (!ReadHiddenLine("Guest password: ", password)) password.clear();
  std::string message;
  const bool stored = setting.SetPassword(password, message);
  // The clear text lives only for the hash.
  password.assign(password.size(), '\0');
  if (!stored) return CommandError(kCommandRefused, message);
  // Ended already by the new hash; the file is emptied too.
  CGuestSessions(JoinPath(home.home, kGuestSessionsFile)).CloseAll();
  std::printf("A guest password is now required from other machines.\n");
  return kCommandDone;
}

int ClearPassword(CWebShareSetting& setting, CommandHome& home) {
  // No input is judged here, so a failure is reported as 1, not as a refusal.
  if (!setting.ClearPassword()) return CommandError(kCommandFailed, "cannot write " + home.config.Path());
  CGuestSessions(JoinPath(home.home, kGuestSessionsFile)).CloseAll();
  std::printf("No guest password is asked any more.\n");
  return kCommandDone;
}

// Map and visibility are stored by one call, so a caller changing one passes the other's value
// from opening: "positions on" hands over the present map, "map none" the present visibility.
int SetPositions(CWebShareSetting& setting, const std::string& mapUrl, bool remoteSees) {
  std::string message;
  if (!setting.SetPositions(mapUrl, remoteSees, message)) return CommandError(kCommandRefused, message);
  std::printf("%s\n", remoteSees ? "Other machines see where photos were taken."
                                  : "Only this machine sees where photos were taken.");
  const std::string stored = setting.MapUrlAtOpen();
  std::printf("%s\n", stored.empty() ? "Positions open no map." : ("Positions open " + stored).c_str());
  return kCommandDone;
}

}  // namespace

int RunShareCommand(const std::vector<std::string>& words, CommandHome& home) {
  const std::string verb = words.size() > 1 ? words[1] : "";
  std::string computerName;
  const std::string address = ChooseShareAddress(computerName);
  // --port wins over the configured port, and the default is the last resort: with --port 8080 and
  // 9000 configured the result is 8080, with neither it is 91.
  int port = home.port > 0 ? home.port : CSettings(home.config).ServerPort();
  if (port <= 0) port = kDefaultPort;
  CWebShareSetting setting(home.config, address, port);

  if ((verb == "on" || verb == "off") && words.size() == 2) {
    setting.Accept(verb == "on");
    // The setting is read back to learn whether the change was kept. After "on", a WebShare() that
    // is still 0 gives true != false, and the command fails.
    if (!CSettings(home.config).WebShare() != (verb == "off"))
      return CommandError(kCommandFailed, "cannot write " + home.config.Path());
    std::printf("%s\n", ShareStatusLine(home.config, address, port).c_str());
    if (verb == "on") std::fputs(ShareQrText(setting.ViewUrl()).c_str(), stdout);
    return kCommandDone;
  }
  // Passed on before any word count is tested, since RunShareLinkCommand checks its own words.
  if (verb == "link") return RunShareLinkCommand(words, home, address, port);
  if (verb == "status" && words.size() == 2) {
    std::printf("%s\n", ShareStatusLine(home.config, address, port).c_str());
    return kCommandDone;
  }
  if (verb == "password" && words.size() == 3 && words[2] == "set") return SetPassword(setting, home);
  if (verb == "password" && words.size() == 3 && words[2] == "clear") return ClearPassword(setting, home);
  if (verb == "positions" && words.size() == 3 && (words[2] == "on" || words[2] == "off"))
    return SetPositions(setting, setting.MapUrlAtOpen(), words[2] == "on");
  // "none" is turned into an empty address, which SetPositions reports as opening no map.
  if (verb == "map" && words.size() == 3)
    return SetPositions(setting, words[2] == "none" ? "" : words[2], setting.RemoteSeesPositionAtOpen());
  return CommandError(kCommandRefused, "share: unknown or incomplete command; see --help");
}

}  // namespace velto
