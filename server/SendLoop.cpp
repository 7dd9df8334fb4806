#include "server/SendLoop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "http/ServerLimits.h"
#include "server/ServerLog.h"

namespace velto {

namespace {

enum class FileStep { kSent, kAllSent, kEndedEarly, kWouldBlock, kUseBuffer };

// Bytes sent with MSG_MORE wait for more; when the file ends before its
// announced length they must leave now instead of at the next timer.
void PushHeldBytes(int socket) {
  int off = 0;
  setsockopt(socket, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
}

// Moves the next bytes of the file straight from the page cache to the
// socket, from the response's own offset (the descriptor may be shared by
// other sends), never past m_nFileRemaining.
FileStep SendFileBytes(int socket, CResponse& response) {
  if (response.m_bBufferedFile) return FileStep::kUseBuffer;
  std::int64_t wanted = kSendFileStep;
  if (response.m_nFileRemaining >= 0) wanted = std::min(wanted, response.m_nFileRemaining);
  if (wanted == 0) return FileStep::kAllSent;
  for (;;) {
    off_t offset = static_cast<off_t>(response.m_hFile.Offset());
    ssize_t sent = sendfile(socket, response.m_hFile.Fd(), &offset, static_cast<std::size_t>(wanted));
    if (sent > 0) {
      response.m_hFile.Advance(sent);
      if (response.m_nFileRemaining >= 0) response.m_nFileRemaining -= sent;
      return FileStep::kSent;
    }
    if (sent == 0) return FileStep::kEndedEarly;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return FileStep::kWouldBlock;
    // A file system without sendfile, a read error or a broken connection:
    // the buffered chunk tells them apart, and carries the rest of the file.
    response.m_bBufferedFile = true;
    return FileStep::kUseBuffer;
  }
}

// The file has no more bytes. Short of the length its head announced (the
// file shrank, or a read failed), the client would take the next response
// for the rest of this body: only the end of the connection tells it.
SendResult EndOfFile(int socket, CResponse& response) {
  PushHeldBytes(socket);
  return response.m_nFileRemaining > 0 ? SendResult::kFailed : SendResult::kAllSent;
}

// The body source has no more. Short of the length the head announced (a
// file it reads shrank), only the end of the connection tells the client.
SendResult EndOfBody(CResponse& response, CServerLog& log) {
  if (response.m_nBodyRemaining <= 0) return SendResult::kAllSent;
  log.Log(LogLevel::kError, "A streamed body ended %lld bytes before its length; the connection is closed.",
          static_cast<long long>(response.m_nBodyRemaining));
  return SendResult::kFailed;
}

}  // namespace

SendResult SendPending(int socket, CResponse& response, CServerLog& log) {
  for (;;) {
    while (response.m_nPending > 0) {
      // With file bytes to follow, the head leaves in the same segments.
      int flags = MSG_NOSIGNAL;
      if (response.m_hFile.IsOpen() && response.m_nFileRemaining != 0) flags |= MSG_MORE;
      ssize_t sent = send(socket, response.m_send.data(), response.m_nPending, flags);
      if (sent < 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? SendResult::kWouldBlock : SendResult::kFailed;
      }
      response.Consume(static_cast<std::size_t>(sent));
    }
    if (response.m_pBody) {
      if (response.ProduceNextPiece()) continue;
      return EndOfBody(response, log);
    }
    if (!response.m_hFile.IsOpen()) return SendResult::kAllSent;
    switch (SendFileBytes(socket, response)) {
      case FileStep::kSent:
        continue;
      case FileStep::kWouldBlock:
        return SendResult::kWouldBlock;
      case FileStep::kAllSent:
        response.m_hFile.Close();
        return SendResult::kAllSent;
      case FileStep::kEndedEarly:
        response.m_hFile.Close();
        return EndOfFile(socket, response);
      case FileStep::kUseBuffer:
        if (response.ReadNextChunk()) continue;
        return EndOfFile(socket, response);
    }
  }
}

}  // namespace velto
