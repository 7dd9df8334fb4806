#include "server/SendLoop.h"

#include <sys/socket.h>

#include <cerrno>

namespace velto {

SendResult SendPending(int socket, CResponse& response) {
  for (;;) {
    while (response.m_nPending > 0) {
      ssize_t sent = send(socket, response.m_send.data(), response.m_nPending, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? SendResult::kWouldBlock : SendResult::kFailed;
      }
      response.Consume(static_cast<std::size_t>(sent));
    }
    if (!response.ReadNextChunk()) return SendResult::kAllSent;
  }
}

}  // namespace velto
