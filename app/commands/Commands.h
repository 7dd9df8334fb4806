#pragma once
// velto-server's commands for what the desktop's dialogs do: albums, the
// music list and web sharing. Each returns its exit code (CommandHome.h).

#include <string>
#include <vector>

namespace velto {

struct CommandHome;

// words: the command and its arguments, e.g. {"album", "add", "Trip", "/photos/trip"}.
// The home is opened only for a command that is understood.
int RunCommand(const std::vector<std::string>& words, CommandHome& home, const std::string& installSource);

int RunAlbumCommand(const std::vector<std::string>& words, CommandHome& home);
int RunMusicCommand(const std::vector<std::string>& words, CommandHome& home);
int RunShareCommand(const std::vector<std::string>& words, CommandHome& home);
// "share link ...", at the address and port the share commands found.
int RunShareLinkCommand(const std::vector<std::string>& words, CommandHome& home, const std::string& address,
                        int port);
// One line from standard input; on a terminal asked for with prompt, and
// not echoed.
bool ReadHiddenLine(const char* prompt, std::string& line);

// The first words of every command, for --help.
extern const char* const kCommandUsage;

}  // namespace velto
