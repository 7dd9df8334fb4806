#pragma once
// The command line of velto-server.

#include <string>
#include <vector>

namespace velto {

struct ServerOptions {
  std::string home;  // --home DIR; empty: VELTO_HOME, else the program folder
  int port = -1;     // --port N; -1: the port loop, 0: any free port
  bool help = false;
  std::string error;  // set when the command line is not understood
};

// Arguments without the program name; "--name value" and "--name=value".
ServerOptions ParseServerOptions(const std::vector<std::string>& args);

extern const char* const kServerUsage;

}  // namespace velto
