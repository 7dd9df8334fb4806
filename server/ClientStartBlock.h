#pragma once
// What the engine keeps of an accepted connection. It owns the socket:
// whoever holds the block serves the connection, and dropping the block
// closes it.

#include <unistd.h>

#include <string>

namespace velto {

struct ClientStartBlock {
  ClientStartBlock(int fd, std::string address, bool isLocal)
      : socket(fd), clientAddress(std::move(address)), local(isLocal) {}
  ~ClientStartBlock() {
    if (socket >= 0) close(socket);
  }
  ClientStartBlock(const ClientStartBlock&) = delete;
  ClientStartBlock& operator=(const ClientStartBlock&) = delete;

  const int socket;
  const std::string clientAddress;  // numeric peer address, at most kMaxClientAddress characters
  const bool local;                 // the peer is this computer, which no cap refuses
};

}  // namespace velto
