/*
 * Maps the first word of a command to its runner, opens the home and returns the runner's exit
 * code. An unknown first word ends with 2 before the home is touched, and a home that cannot be
 * opened ends with 1 before the runner is called. The words after the first are checked by the
 * runner, so a mistyped verb is refused only once the home is open.
 */
#include "app/commands/Commands.h"

#include "app/commands/CommandHome.h"

namespace velto {

const char* const kCommandUsage =
    "Commands (they work beside a running server, which sees the change on\n"
    "its next request):\n"
    "  album list\n"
    "  album add NAME FOLDER [--description TEXT]\n"
    "  album edit NAME [--name NEW] [--folder FOLDER] [--description TEXT]\n"
    "  album remove NAME\n"
    "  music list\n"
    "  music add FILE...\n"
    "  music remove FILE...\n"
    "  music move FILE up|down\n"
    "  share on | off | status\n"
    "  share password set    reads the password from the terminal without\n"
    "                        echo, or one line of standard input\n"
    "  share password clear\n"
    "  share positions on | off    other machines see where photos were taken\n"
    "  share map ADDRESS | none    the map a photo's position opens; {lat} and\n"
    "                        {lon} stand for its degrees\n"
    "  share link add FOLDER [--label L] [--expires 7d|2w|1m|DATE] [--password]\n"
    "                        [--may-add] [--no-download]    opens ALBUM or\n"
    "                        ALBUM/FOLDER to whoever holds the printed address;\n"
    "                        --password reads it as share password set does\n"
    "  share link list\n"
    "  share link revoke ID|TOKEN\n"
    "A refused command says why on standard error, changes nothing and exits\n"
    "with 2 (1 when the home cannot be used).\n";

// words must hold at least one entry, because front() on an empty vector is undefined.
int RunCommand(const std::vector<std::string>& words, CommandHome& home, const std::string& installSource) {
  using Runner = int (*)(const std::vector<std::string>&, CommandHome&);
  Runner run = nullptr;
  if (words.front() == "album") run = RunAlbumCommand;
  if (words.front() == "music") run = RunMusicCommand;
  if (words.front() == "share") run = RunShareCommand;
  // For {"pictures", "list"} none of the three names match, so run is still null here.
  if (run == nullptr) return CommandError(kCommandRefused, "unknown command: " + words.front() + "; see --help");
  std::string error;
  if (!OpenCommandHome(home, installSource, error)) return CommandError(kCommandFailed, error);
  return run(words, home);
}

}  // namespace velto
