/*
 * Ties a temporary home, a server log inside it and a web server into one object. The home is
 * declared first, so its path is ready for the log and it is removed last.
 */
#include "tests/support/TestServer.h"

#include <ctime>

namespace velto::test {

TestServer::TestServer(CRequestHandler& handler, Options options) : m_options(options), m_log(m_home.Path("Log")) {
  if (m_options.withLogDir) m_home.MakeDir("Log");
  m_server = std::make_unique<CWebServer>(handler, m_log);
}

TestServer::~TestServer() {
  Stop();
  // The server goes before the last flush, so nothing it logs while ending is missed.
  m_server.reset();
  m_log.Flush();
}

bool TestServer::Start(int port) { return StartWebServer(*m_server, port, m_options.idleTimeoutMs); }

bool TestServer::Stop() { return m_server->Shutdown(); }

std::string TestServer::LogPath() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  // Named by the local date at the time of the call, as in "Log/ Srv 20240305.txt".
  std::strftime(name, sizeof name, "Log/ Srv %Y%m%d.txt", &local);
  return m_home.Path(name);
}

std::string TestServer::LogText() {
  // Queued lines must reach the file before it is read.
  m_log.Flush();
  return m_home.ReadFile(LogPath());
}

}  // namespace velto::test
