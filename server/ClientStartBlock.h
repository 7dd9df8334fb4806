#pragma once
// What AddClient hands to a new connection thread; the thread owns it until
// RemoveClient deletes it.

#include <memory>
#include <string>

#include "server/Connection.h"

namespace velto {

class CWebServer;

struct ClientStartBlock {
  CWebServer* server = nullptr;
  int socket = -1;
  std::unique_ptr<CConnection> connection;
  std::string clientAddress;  // numeric peer address, at most 254 characters
};

}  // namespace velto
