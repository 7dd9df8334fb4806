// A failure inside a connection thread (an allocation that fails) ends that
// connection only: the server goes on serving the next one.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "tests/support/EchoHandler.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"

namespace velto::test {
namespace {

class FailingHandler : public EchoHandler {
 public:
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override {
    if (request.m_strPath == "/fail") throw std::bad_alloc();
    return EchoHandler::Dispatch(request, peer);
  }
};

TEST(ThreadFailure, FailedAllocationEndsTheConnectionOnly) {
  FailingHandler handler;
  TestServer server(handler);
  ASSERT_TRUE(server.Start());
  for (int round = 0; round < 3; ++round) {
    RawClient failing;
    ASSERT_TRUE(failing.Connect(server.Port()));
    ASSERT_TRUE(failing.Send("GET /fail HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(failing.WaitForClose());
    EXPECT_EQ(failing.Pending(), "");

    auto served = Exchange(server.Port(), "GET /after HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(served) << round;
    EXPECT_EQ(served->status, 200);
  }
  EXPECT_NE(server.LogText().find("Connection ended by a failure"), std::string::npos);
}

}  // namespace
}  // namespace velto::test
