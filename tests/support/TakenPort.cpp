/*
 * Takes a free TCP port by listening on it and keeps it until the destructor closes the socket.
 */
#include "tests/support/TakenPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto::test {

TakenPort::TakenPort(bool openToSharing) {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return;
  int on = 1;
  // Must be set before bind to have its effect; on failure the port stays 0.
  if (openToSharing && setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  // Bound with port 0, the kernel chooses; getsockname then writes the chosen port into the same
  // address.
  if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_fd, 1) == 0 &&
      getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    m_nPort = ntohs(address.sin_port);
  }
}

TakenPort::~TakenPort() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace velto::test
