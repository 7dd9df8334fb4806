#pragma once
// What the server engine hands each complete request to. The engine knows
// nothing about what answers it; the dispatcher implements this.

#include <string>

#include "http/Request.h"
#include "http/Response.h"

namespace velto {

class CRequestHandler {
 public:
  virtual ~CRequestHandler() = default;
  // Leaves the whole response, or its head and the first part of a file, in
  // response. Called on the connection's own thread, many at a time.
  virtual void Dispatch(CRequest& request, CResponse& response, bool keepAlive,
                        const std::string& clientAddress) = 0;
  // Called once a request's head is in and before its body is read. True
  // when it wrote the whole answer into response (whose m_bKeepAlive is off):
  // the body is then never read and the connection closes. Else it may set
  // request.m_pBodySink, which then takes the body as it arrives.
  virtual bool AnswerBeforeBody(CRequest& /*request*/, CResponse& /*response*/,
                                const std::string& /*clientAddress*/) {
    return false;
  }
  // Whether a client address is this computer's own; the connection caps
  // never refuse such a client.
  virtual bool IsLocalClient(const std::string& clientAddress) const { return clientAddress == "127.0.0.1"; }
};

}  // namespace velto
