#pragma once
// One accepted connection: its receive buffer, the request being read and
// the response being sent. Touched only by its own connection thread.

#include <array>
#include <memory>
#include <string>

#include "http/Request.h"
#include "http/RequestParser.h"
#include "http/Response.h"

namespace velto {

constexpr std::size_t kReceiveBufferSize = 16384;

class CConnection {
 public:
  virtual ~CConnection() = default;

  std::unique_ptr<CRequest> m_pRequest;
  CRequestParser m_parser;  // m_strLine and m_nState
  CResponse m_response;     // m_send, m_nPending, m_hFile, m_bKeepAlive
  std::array<char, kReceiveBufferSize> m_recv{};
  // Bytes received while a response was pending; parsed once it is sent.
  std::string m_held;
};

}  // namespace velto
