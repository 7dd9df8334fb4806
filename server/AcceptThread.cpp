#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "server/WebServer.h"

namespace velto {

namespace {

std::string NumericAddress(const sockaddr_storage& peer, socklen_t length) {
  char host[1025] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return "<unknown>";
  return host;
}

int LocalPort(int socket) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  return 0;
}

}  // namespace

unsigned CWebServer::AcceptThread() {
  // Run is released before anything is logged.
  auto fail = [this](int listener, const char* format, int error) {
    m_bStartFailed = true;
    m_hStartupEvent->Set();
    if (format) CServerLog::Log(LogLevel::kError, format, error, ErrnoText(error));
    if (listener >= 0) close(listener);
    return kThreadExitCode;
  };

  int listener = socket(m_addressFamily, m_socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, m_protocol);
  if (listener < 0) return fail(-1, nullptr, errno);
  int on = 1;
  // A restart must not lose its port to connections in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&m_address), m_addressLength) != 0)
    return fail(listener, "bind(...) failure, AcceptThread: %d", errno);
  if (listen(listener, SOMAXCONN) != 0) return fail(listener, "listen(...) failure, AcceptThread, %d", errno);
  if (!m_hShutdownEvent->IsValid())
    return fail(listener, "eventfd(...) failure for ShutdownEvent, AcceptThread: %d (%s)",
                m_hShutdownEvent->CreateError());

  m_nBoundPort = LocalPort(listener);
  char message[256];
  std::snprintf(message, sizeof message, "'Listening' on port %d, protocol TCP, protocol family %s",
                m_nPort != 0 ? m_nPort : m_nBoundPort.load(), m_addressFamily == AF_INET ? "PF_INET" : "PF_INET6");
  m_strListenMessage = message;
  CServerLog::Log(LogLevel::kInformation, "%s", message);
  m_hStartupEvent->Set();

  for (;;) {
    pollfd waits[2] = {{m_hShutdownEvent->Fd(), POLLIN, 0}, {listener, POLLIN, 0}};
    int ready = poll(waits, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      CServerLog::Log(LogLevel::kError, "poll(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
      break;
    }
    if (waits[0].revents) break;
    if (waits[1].revents & (POLLERR | POLLNVAL)) {
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(listener, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      CServerLog::Log(LogLevel::kError, "poll(...) reported the listening socket failed, AcceptThread: %d (%s)",
                      error, ErrnoText(error));
      break;
    }
    // Take every connection that is waiting, then wait again.
    for (;;) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      int client = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (errno == EINTR || errno == ECONNABORTED) continue;
        const int error = errno;
        CServerLog::Log(LogLevel::kError, "accept4(...) failure, AcceptThread: %d (%s)", error, ErrnoText(error));
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
          m_hShutdownEvent->Wait(kAcceptRetryPauseMs);
        break;
      }
      AddClient(client, NumericAddress(peer, length));
    }
  }
  close(listener);
  return kThreadExitCode;
}

}  // namespace velto
