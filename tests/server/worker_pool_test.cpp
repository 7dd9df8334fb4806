// Requests that may block go to the workers beside the loops: while every
// worker is held, the loops still answer small requests on other
// connections, no thread is started for the waiting ones, what follows a
// slow request on its connection waits for it and comes after it, a full
// queue answers 503 at once, and a stop answers the requests in hand.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EchoHandler.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

// "/slow..." is left to a worker, which holds it until the test lets go.
class SlowHandler : public EchoHandler {
 public:
  std::optional<CAnswer> DispatchOnLoop(const CRequest& request, const CPeer& peer) override {
    if (request.m_strPath.starts_with("/slow")) return std::nullopt;
    return EchoHandler::Dispatch(request, peer);
  }
  CAnswer Dispatch(const CRequest& request, const CPeer& peer) override {
    {
      std::unique_lock lock(m_cs);
      ++m_nHeld;
      m_released.wait(lock, [this] { return m_bRelease; });
      --m_nHeld;
    }
    return EchoHandler::Dispatch(request, peer);
  }
  int Held() {
    std::lock_guard lock(m_cs);
    return m_nHeld;
  }
  void Release() {
    {
      std::lock_guard lock(m_cs);
      m_bRelease = true;
    }
    m_released.notify_all();
  }

 private:
  std::mutex m_cs;
  std::condition_variable m_released;
  int m_nHeld = 0;
  bool m_bRelease = false;
};

struct WorkerServer {
  explicit WorkerServer(std::size_t workers, std::size_t queue = kWorkQueueLimit) : server(handler) {
    ServerLimits limits;
    limits.workers = workers;
    limits.workQueue = queue;
    server.Server().SetLimits(limits);
  }
  SlowHandler handler;
  TestServer server;
};

std::vector<RawClient> SendSlow(int port, int count, const std::string& extra = "") {
  std::vector<RawClient> clients(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(clients[i].Connect(port));
    EXPECT_TRUE(clients[i].Send("GET /slow" + std::to_string(i) + " HTTP/1.1\r\nHost: localhost\r\n" + extra + "\r\n"));
  }
  return clients;
}

TEST(WorkerPool, LoopsAnswerSmallRequestsWhileEveryWorkerIsHeldAndNoThreadIsAdded) {
  WorkerServer test(3);
  ASSERT_TRUE(test.server.Start());
  CWebServer& engine = test.server.Server();
  const std::size_t idle = ThreadCount();
  EXPECT_EQ(engine.WorkerCount(), 3u);

  // More slow requests than workers and loops together: the rest queue.
  const int slow = 3 + kMaxLoopThreads + 2;
  std::vector<RawClient> held = SendSlow(test.server.Port(), slow);
  ASSERT_TRUE(WaitUntil([&] { return test.handler.Held() == 3; }));

  RawClient small;
  ASSERT_TRUE(small.Connect(test.server.Port()));
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(small.Send("GET /small HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"));
    std::optional<HttpResponse> answer = small.ReadResponse();
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->status, 200);
  }
  for (int i = 0; i < 20; ++i) {
    std::optional<HttpResponse> answer = Exchange(test.server.Port(), "GET /fresh HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->status, 200);
  }
  EXPECT_EQ(test.handler.Held(), 3);  // still held all along
  EXPECT_LE(engine.PoolThreadCount(), static_cast<std::size_t>(kMaxLoopThreads));
  EXPECT_LE(ThreadCount(), idle + engine.PoolThreadCount());

  test.handler.Release();
  for (int i = 0; i < slow; ++i) {
    std::optional<HttpResponse> answer = held[static_cast<std::size_t>(i)].ReadResponse();
    ASSERT_TRUE(answer) << i;
    EXPECT_NE(answer->body.find("path=/slow" + std::to_string(i) + "\n"), std::string::npos) << answer->body;
  }
  EXPECT_EQ(test.server.Stop(), 1);
}

// What the client sent after the slow request, in the same segment, is
// answered after it, in order, on the same connection; a slow request that
// closes the connection closes it once answered.
TEST(WorkerPool, WhatFollowsASlowRequestIsAnsweredAfterIt) {
  WorkerServer test(2);
  ASSERT_TRUE(test.server.Start());
  test.handler.Release();
  struct Case {
    const char* sent;
    std::vector<std::string> paths;  // answered, in order
    bool closes;
  };
  // Connections are kept alive only when asked to.
  const Case cases[] = {
      {"GET /slow1 HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"
       "GET /fast HTTP/1.1\r\nHost: localhost\r\n\r\n"
       "GET /slow2 HTTP/1.1\r\nHost: localhost\r\n\r\n",
       {"/slow1", "/fast", "/slow2"},
       false},
      {"GET /fast HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"
       "GET /slow1 HTTP/1.1\r\nHost: localhost\r\n\r\n",
       {"/fast", "/slow1"},
       false},
      {"GET /slow1 HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"
       "GET /slow2 HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
       {"/slow1", "/slow2"},
       true},
      {"GET /slow1 HTTP/1.1\r\nHost: localhost\r\n\r\nGET /never HTTP/1.1\r\nHost: localhost\r\n\r\n",
       {"/slow1"},
       true},
      {"HEAD /slow1 HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"
       "GET /fast HTTP/1.1\r\nHost: localhost\r\n\r\n",
       {"", "/fast"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    RawClient client;
    ASSERT_TRUE(client.Connect(test.server.Port()));
    ASSERT_TRUE(client.Send(c.sent));
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
      std::optional<HttpResponse> answer = client.ReadResponse(c.paths[i].empty());
      ASSERT_TRUE(answer) << i;
      EXPECT_EQ(answer->status, 200);
      if (!c.paths[i].empty()) {
        EXPECT_NE(answer->body.find("path=" + c.paths[i] + "\n"), std::string::npos);
      }
    }
    if (c.closes) {
      EXPECT_TRUE(client.WaitForClose());
      EXPECT_EQ(client.Pending(), "");
    } else {
      ASSERT_TRUE(client.Send("GET /after HTTP/1.1\r\nHost: localhost\r\n\r\n"));
      std::optional<HttpResponse> after = client.ReadResponse();
      ASSERT_TRUE(after);
      EXPECT_NE(after->body.find("path=/after\n"), std::string::npos);
    }
  }
  EXPECT_EQ(test.server.Stop(), 1);
}

// Past the queue's bound a slow request is answered 503 at once, and its
// connection goes on; the fast ones never queue.
TEST(WorkerPool, AFullQueueAnswers503AtOnce) {
  WorkerServer test(1, 2);
  ASSERT_TRUE(test.server.Start());
  // One taken by the worker, then two that fill the queue.
  std::vector<RawClient> held = SendSlow(test.server.Port(), 1);
  ASSERT_TRUE(WaitUntil([&] { return test.handler.Held() == 1; }));
  for (RawClient& queued : SendSlow(test.server.Port(), 2)) held.push_back(std::move(queued));
  ASSERT_TRUE(WaitUntil([&] { return test.server.Server().WaitingForWorkers() == 2; }));

  RawClient refused;
  ASSERT_TRUE(refused.Connect(test.server.Port()));
  ASSERT_TRUE(refused.Send("GET /slowest HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"));
  std::optional<HttpResponse> answer = refused.ReadResponse();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503);
  EXPECT_NE(answer->statusLine.find("503"), std::string::npos);
  ASSERT_TRUE(refused.Send("GET /fast HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  std::optional<HttpResponse> fast = refused.ReadResponse();
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->status, 200);

  test.handler.Release();
  for (RawClient& client : held) {
    std::optional<HttpResponse> late = client.ReadResponse();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
  }
  EXPECT_EQ(test.server.Stop(), 1);
}

// A HEAD past the queue's bound gets the 503's head alone, its length the
// page's: a page after it would be read as the start of the next answer.
TEST(WorkerPool, AHeadPastTheQueueGetsTheHeadOfItsRefusalOnly) {
  WorkerServer test(1, 1);
  // A failed check must not leave the worker held: the server's end waits for it.
  struct ReleaseAtEnd {
    SlowHandler& handler;
    ~ReleaseAtEnd() { handler.Release(); }
  } releaseAtEnd{test.handler};
  ASSERT_TRUE(test.server.Start());
  std::vector<RawClient> held = SendSlow(test.server.Port(), 1);
  ASSERT_TRUE(WaitUntil([&] { return test.handler.Held() == 1; }));
  for (RawClient& queued : SendSlow(test.server.Port(), 1)) held.push_back(std::move(queued));
  ASSERT_TRUE(WaitUntil([&] { return test.server.Server().WaitingForWorkers() == 1; }));

  RawClient refused;
  ASSERT_TRUE(refused.Connect(test.server.Port()));
  ASSERT_TRUE(refused.Send("HEAD /slowest HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n"));
  std::optional<HttpResponse> head = refused.ReadResponse(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 503);
  EXPECT_FALSE(head->Header("Content-Length").empty());
  EXPECT_NE(head->Header("Content-Length"), "0");
  EXPECT_EQ(head->body, "");
  ASSERT_TRUE(refused.Send("GET /fast HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  std::optional<HttpResponse> fast = refused.ReadResponse();
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->status, 200);
  EXPECT_NE(fast->body.find("path=/fast\n"), std::string::npos);

  test.handler.Release();
  for (RawClient& client : held) {
    std::optional<HttpResponse> late = client.ReadResponse();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
  }
  EXPECT_EQ(test.server.Stop(), 1);
}

// A stop waits for the request a worker holds, answers it, and only then
// ends the connection and every thread.
TEST(WorkerPool, AStopAnswersTheRequestAWorkerHolds) {
  WorkerServer test(2);
  ASSERT_TRUE(test.server.Start());
  std::vector<RawClient> held = SendSlow(test.server.Port(), 1, "Connection: keep-alive\r\n");
  ASSERT_TRUE(WaitUntil([&] { return test.handler.Held() == 1; }));
  const int port = test.server.Port();
  int stopped = -1;
  std::thread stopper([&] { stopped = test.server.Stop(); });
  // The listeners are closed first: the stop is under way.
  EXPECT_TRUE(WaitUntil([&] {
    RawClient probe;
    return !probe.Connect(port);
  }));
  EXPECT_EQ(test.handler.Held(), 1);
  test.handler.Release();
  std::optional<HttpResponse> answer = held[0].ReadResponse();
  stopper.join();
  EXPECT_EQ(stopped, 1);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(held[0].WaitForClose());
  EXPECT_EQ(test.server.Server().WorkerCount(), 0u);
}

}  // namespace
}  // namespace velto::test
