#pragma once
// Sends a response's pending bytes and then the rest of its file (with
// sendfile, or chunk by chunk through the buffer where that fails), until
// the socket refuses more or everything is out. A body source instead of a
// file is pulled a piece at a time, each piece made only once the last is out.

#include "http/Response.h"
#include "server/ServerLog.h"

namespace velto {

enum class SendResult { kAllSent, kWouldBlock, kFailed };

// The socket is non-blocking; a closed peer never raises SIGPIPE. A body
// that ends short is told to log.
SendResult SendPending(int socket, CResponse& response, CServerLog& log);

}  // namespace velto
