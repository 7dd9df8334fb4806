#pragma once
// What AddClient hands to a connection thread, new or parked; the thread
// owns it until RemoveClient deletes it.

#include <list>
#include <memory>
#include <string>

#include "server/Connection.h"

namespace velto {

class CWebServer;
struct ClientEntry;

struct ClientStartBlock {
  CWebServer* server = nullptr;
  int socket = -1;
  std::unique_ptr<CConnection> connection;  // made by the thread when it starts serving
  std::string clientAddress;  // numeric peer address, at most 254 characters
  bool local = false;         // the peer is this computer, which no cap refuses
  // Where AddClient registered the thread, so RemoveClient need not search.
  std::list<ClientEntry>::iterator entry;
};

}  // namespace velto
