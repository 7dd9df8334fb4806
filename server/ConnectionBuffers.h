#pragma once
// The buffers of one connection while it has a request in hand: the request
// being read and the response being sent. Lent to the connection by the
// thread that serves it, and given back between requests, so an idle
// connection holds none of them.

#include <memory>
#include <string>

#include "http/Request.h"
#include "http/RequestParser.h"
#include "http/Response.h"
#include "http/ServerLimits.h"

namespace velto {

class CConnectionBuffers {
 public:
  std::unique_ptr<CRequest> m_pRequest;
  CRequestParser m_parser;  // m_strLine and m_nState
  CResponse m_response;     // m_send, m_nPending, m_hFile, m_bKeepAlive
  // Bytes received while a response was pending; parsed once it is sent.
  std::string m_held;

  // As new, for the next connection; the space is kept.
  void Clear() {
    m_pRequest.reset();
    m_parser.Reset();
    m_response.Reset();
    m_held.clear();
  }
};

}  // namespace velto
