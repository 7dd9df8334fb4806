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

// After a failed accept that would repeat at once (out of descriptors), the
// loop pauses this long instead of spinning.
constexpr int kAcceptRetryPauseMs = 100;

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
    if (format) Log(3, format, error);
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
    return fail(listener, "WSACreateEvent(...) failure for ShutdownEvent, AcceptThread: %d", errno);

  m_nBoundPort = LocalPort(listener);
  char message[256];
  std::snprintf(message, sizeof message, "'Listening' on port %d, protocol TCP, protocol family %s",
                m_nPort != 0 ? m_nPort : m_nBoundPort.load(), m_addressFamily == AF_INET ? "PF_INET" : "PF_INET6");
  m_strListenMessage = message;
  Log(0, "%s", message);
  m_hStartupEvent->Set();

  for (;;) {
    pollfd waits[2] = {{m_hShutdownEvent->Fd(), POLLIN, 0}, {listener, POLLIN, 0}};
    int ready = poll(waits, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Log(3, "WaitForMultipleObjects(...) failure, AcceptThread: %d", errno);
      break;
    }
    if (waits[0].revents) break;
    if (waits[1].revents & (POLLERR | POLLNVAL)) {
      Log(3, "WSAEnumNetworkEvents(...) failure, AcceptThread: %d", errno);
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
        Log(3, "WSAAccept(...) failure, AcceptThread: %d", errno);
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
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
