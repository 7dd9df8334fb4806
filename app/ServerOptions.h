#pragma once
// The command line of velto-server.

#include <string>
#include <vector>

namespace velto {

struct ServerOptions {
  std::string home;  // --home DIR; empty: VELTO_HOME, else the program folder
  int port = -1;     // --port N; -1: the port loop, 0: any free port
  bool help = false;
  // The command and its words, from the first word that is not an option;
  // empty: serve.
  std::vector<std::string> command;
  std::string error;  // set when the command line is not understood
};

// Arguments without the program name; "--name value" and "--name=value"
// before the command, whose own words are left to it.
ServerOptions ParseServerOptions(const std::vector<std::string>& args);

extern const char* const kServerUsage;

}  // namespace velto
