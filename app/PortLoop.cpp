/*
 * Tries ports in turn until a server listens. StartOnPort() makes each attempt and drops the
 * server again on failure. A bare bind of the same port then finds the reason, which decides
 * whether the higher range is tried.
 */
#include "app/PortLoop.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/VeltoApp.h"

namespace velto {

namespace {

struct RangeOutcome {
  int port = 0;               // the port that listens, 0 when none did
  bool allNotPermitted = true;
};

RangeOutcome TryRange(CVeltoApp& app, int first, int last) {
  RangeOutcome outcome;
  for (int port = first; port <= last; ++port) {
    int bound = StartOnPort(app, port);
    if (bound) {
      outcome.port = bound;
      return outcome;
    }
    // A single other result, such as EADDRINUSE on 91, clears the flag, and StartOnFirstFreePort()
    // then returns 0 without trying 8091.
    if (ProbeBindError(port) != EACCES) outcome.allNotPermitted = false;
  }
  return outcome;
}

}  // namespace

int StartOnPort(CVeltoApp& app, int port) {
  app.CreateServer();
  // With port 0 only BoundPort() knows the number that was chosen.
  if (app.StartServer(port)) return app.m_pServer->BoundPort();
  app.StopServer();
  return 0;
}

int StartOnFirstFreePort(CVeltoApp& app) {
  RangeOutcome outcome = TryRange(app, kFirstPort, kLastPort);
  if (!outcome.port && outcome.allNotPermitted) {
    outcome = TryRange(app, kFirstPort + kUnprivilegedOffset, kLastPort + kUnprivilegedOffset);
  }
  return outcome.port;
}

int ProbeBindError(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<unsigned short>(port));
  // errno is read before close(), which may overwrite it.
  int result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  close(fd);
  return result;
}

}  // namespace velto
