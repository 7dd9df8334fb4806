/*
 * Reads the arguments from left to right until a command word, an error or the end. A value may
 * follow an equals sign or be the next argument, and both forms meet in the same checks. An error
 * stays beside whatever was parsed before it, so error has to be looked at before the other
 * members are used.
 */
#include "app/ServerOptions.h"

#include <charconv>

namespace velto {

// The port ranges are spelled out here and have to change together with the constants in
// app/PortLoop.h.
const char* const kServerUsage =
    "Usage: velto-server [--home DIR] [--port N] [COMMAND...]\n"
    "Serves the photo album gallery over HTTP without a window; with a\n"
    "command, manages the home's albums, music list and sharing instead.\n"
    "\n"
    "  --home DIR  the home folder: settings, catalogue, albums, music list,\n"
    "              log and web root (default: $VELTO_HOME, else the folder of\n"
    "              this program). A new home is filled with the installation\n"
    "              data on its first run.\n"
    "  --port N    listen on exactly port N (0: any free port). Without it the\n"
    "              first free port from 91 to 99 is taken, or from 8091 to 8099\n"
    "              when binding below 1024 is not permitted.\n"
    "  --help      show this text.\n"
    "\n"
    "Once listening it prints \"Serving http://127.0.0.1:PORT/\" and whether\n"
    "Web Share is on. SIGINT or SIGTERM stop it in order. With a command,\n"
    "--port names the server's port in the share address.\n"
    "\n";

namespace {

bool ParsePort(const std::string& text, int& port) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses "80a", which from_chars reads as 80; an empty text or a number too large
  // for int fails through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

ServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
    // An empty argument also lands here and is refused as an unknown command.
    if (args[i].empty() || args[i][0] != '-') {
      // A stray word is a mistake here, not a command to try.
      if (args[i] != "album" && args[i] != "music" && args[i] != "share") {
        options.error = "unknown command: " + args[i];
        break;
      }
      options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // "--port=8091" splits into "--port" and "8091"; "--home=" counts as having an empty value, so
    // the next argument is not taken for it.
    if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      // Parsing goes on, so a later mistake still sets error next to help.
      options.help = true;
      continue;
    }
    if (name != "--home" && name != "--port") {
      options.error = "unknown option: " + args[i];
      break;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        options.error = name + " needs a value";
        break;
      }
      // Taken whatever it looks like: "--home --help" names a folder called "--help".
      value = args[++i];
    }
    if (name == "--home") {
      if (value.empty()) options.error = "--home needs a folder";
      options.home = value;
    } else if (!ParsePort(value, options.port)) {
      options.error = "--port needs a number from 0 to 65535, not \"" + value + "\"";
    }
  }
  return options;
}

}  // namespace velto
