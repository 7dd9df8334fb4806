#pragma once
// A real server for tests: a temporary home (with its Log folder unless
// asked otherwise) and its own server log, a CWebServer on a free loopback
// port with the handler the test gives, started and ready when Start
// returns, and stopped in order at the end.
//
//   velto::test::EchoHandler handler;
//   velto::test::TestServer server(handler);
//   ASSERT_TRUE(server.Start());
//   auto response = velto::test::Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n");
//
// Link velto_test_server (it brings velto_server) to use it.

#include <memory>
#include <string>

#include "server/WebServer.h"
#include "tests/support/TempDir.h"

namespace velto::test {

class TestServer {
 public:
  struct Options {
    unsigned idleTimeoutMs = 300000;
    bool withLogDir = true;
  };

  explicit TestServer(CRequestHandler& handler) : TestServer(handler, Options()) {}
  TestServer(CRequestHandler& handler, Options options);
  ~TestServer();

  bool Start(int port = 0);
  // Shuts the server down; the result of Shutdown.
  bool Stop();

  int Port() const { return m_server->BoundPort(); }
  CWebServer& Server() { return *m_server; }
  const TempDir& Home() const { return m_home; }
  CServerLog& Log() { return m_log; }
  // Today's server log after every queued line is written; empty when none.
  std::string LogText();
  std::string LogPath() const;

 private:
  TempDir m_home;
  Options m_options;
  CServerLog m_log;
  std::unique_ptr<CWebServer> m_server;
};

}  // namespace velto::test
