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
};

}  // namespace velto
