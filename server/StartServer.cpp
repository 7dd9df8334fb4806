/*
 * Resolves a port to the wildcard IPv4 address and starts the server there, and separately finds
 * this machine's lower-case host name and its first numeric IPv4 address.
 */
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/AsciiCase.h"
#include "server/WebServer.h"

namespace velto {

namespace {

constexpr int kMaxAddressEntries = 64;
constexpr std::size_t kMaxErrorText = 250;

}  // namespace

// True only when Run reports kRunning. errorText may be null and is written only when getaddrinfo
// fails; after a failed Run it keeps its old content.
bool StartWebServer(CWebServer& server, int port, unsigned idleTimeoutMs, std::string* errorText) {
  server.Log().Log(LogLevel::kInformation, "Web Server starting ...");

  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  hints.ai_family = AF_UNSPEC;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(nullptr, service.c_str(), &hints, &list);
  if (rc != 0) {
    if (errorText) {
      char text[1200];
      std::snprintf(text, sizeof text, "getaddrinfo failed with error %d: %s\n", rc, gai_strerror(rc));
      *errorText = std::string(text).substr(0, kMaxErrorText);
    }
    return false;
  }

  bool listening = false;
  int walked = 0;
  for (addrinfo* entry = list; entry && walked < kMaxAddressEntries; entry = entry->ai_next, ++walked) {
    // The listener is TCP: a datagram entry of the same family is passed over.
    if (entry->ai_family != AF_INET || (entry->ai_socktype != 0 && entry->ai_socktype != SOCK_STREAM)) continue;
    server.SetAddress(entry->ai_addr, entry->ai_addrlen, entry->ai_family, SOCK_STREAM, entry->ai_protocol);
    listening = server.Run(port, idleTimeoutMs) == RunResult::kRunning;
    // The first IPv4 stream entry decides the result: when Run fails on it, no later one is tried.
    break;
  }
  // SetAddress has copied the address into the server, so the list can go while the server runs.
  freeaddrinfo(list);
  return listening;
}

void LookupHostAddress(std::string& computerName, std::string& address) {
  char name[256] = {};
  // The last byte stays zero, so a name that fills the buffer is still terminated.
  if (gethostname(name, sizeof name - 1) == 0) {
    computerName = AsciiLower(name);
  }

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (!computerName.empty() && getaddrinfo(computerName.c_str(), nullptr, &hints, &list) == 0) {
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
      char host[1025];
      if (getnameinfo(entry->ai_addr, entry->ai_addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0) {
        address = host;
        break;
      }
    }
    freeaddrinfo(list);
  }
  // An address passed in by the caller survives a failed lookup; loopback replaces only an empty
  // one.
  if (address.empty()) address = "127.0.0.1";
}

}  // namespace velto
