#pragma once
// Who a connection's requests come from, as the engine saw it at accept.

#include <string>

namespace velto {

struct CPeer {
  std::string address;  // numeric, as the socket names it
  bool local = false;   // this computer's own (CRequestHandler::IsLocalClient)
};

}  // namespace velto
