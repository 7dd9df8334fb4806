#pragma once
// One connection's state from its first byte to its end: receive, parse,
// dispatch, send. It never waits itself: each step serves what the socket
// allows at once and says what the connection waits for next. A request
// that the handler leaves to a worker is answered there (AnswerOnWorker),
// out of any set, and its loop's thread takes the answer on (Resume).

#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "http/AnswerWriter.h"
#include "http/Peer.h"
#include "http/RequestHandler.h"
#include "server/ConnectionBuffers.h"

namespace velto {

// What a connection waits for in the set after a step.
enum class ConnectionWait {
  kRead,       // the next bytes of a request
  kWrite,      // room to send the rest of a response
  kReadWrite,  // both: a response is pending and bytes may still be held
  kLinger,     // the response is out; what the client still sends is read and dropped
  kWork,       // a request for a worker: out of the set until it is answered
  kEnd,        // the connection is over
};

class CHttpStateMachine {
 public:
  using Clock = std::chrono::steady_clock;

  CHttpStateMachine(int socket, CPeer peer, CRequestHandler& handler, unsigned idleTimeoutMs, unsigned headerTimeoutMs);

  // Serves the events epoll reported, with buffers lent for this step and
  // receive as the scratch space of recv. Exceptions (a failed allocation,
  // a throwing handler) leave to the caller, which ends the connection.
  ConnectionWait Step(std::uint32_t events, CConnectionBuffers& buffers, char* receive, std::size_t receiveSize);

  // On a worker, after a step that ended in kWork: the handler answers.
  // Exceptions leave to the caller, as from Step.
  void AnswerOnWorker(CConnectionBuffers& buffers);
  // On the loop's thread again, once the worker's answer is in: sends it and
  // serves what followed it, as a step would.
  ConnectionWait Resume(CConnectionBuffers& buffers);
  // Instead of AnswerOnWorker, when no worker can take the request: 503.
  ConnectionWait AnswerBusy(CConnectionBuffers& buffers);

  // When the connection is cut if nothing happens: the idle time-out from
  // the end of the last step, the head deadline, or the end of lingering.
  // Clock::time_point::max() for never.
  Clock::time_point Deadline() const;

  // Nothing is held, pending or half read: the buffers may go back to the
  // pool until the next request begins.
  bool HoldsNothing(const CConnectionBuffers& buffers) const;

 private:
  class StepScope;

  ConnectionWait Finish();
  ConnectionWait NextWait() const;
  ConnectionWait Linger(char* receive, std::size_t receiveSize);
  bool EndAfterResponse();
  bool OnIncomingData(char* receive, std::size_t receiveSize);
  bool OnRoomToSend();
  bool ProcessBytes(const char* data, int n);
  bool AnswerBeforeBody(CRequest& request);
  // HEAD from the request, keep-alive from the connection.
  AnswerFraming FramingOf(const CRequest& request) const;
  // The response is in: how the connection goes on after it.
  void AfterAnswer(const CRequest& request, bool nothingFollows);
  bool AnswerRejected(int status);
  bool AnswerEarly();
  void HoldLastSegment();
  void FinishRequest();

  int m_socket;
  const CPeer m_peer;
  CRequestHandler& m_handler;
  CConnectionBuffers* m_pConnection = nullptr;  // lent for one step
  unsigned m_nIdleTimeout;
  unsigned m_nHeaderTimeout;
  Clock::time_point m_lastStep;
  std::optional<Clock::time_point> m_headDeadline;    // while a request head is arriving
  std::optional<Clock::time_point> m_lingerDeadline;  // while lingering
  bool m_bKeepAlive = false;
  bool m_bSendPending = false;
  bool m_bCloseAfterSend = false;
  bool m_bClientExpectsClose = false;  // and sends nothing after the request being answered
  bool m_bReceiveFilled = false;       // the last receive took all the space it had
  bool m_bPeerDone = false;            // the peer sent its last byte, or is not listened to
  bool m_bLinger = false;
  bool m_bAtWorker = false;         // the request in hand waits for its worker's answer
  bool m_bAnswerKeepAlive = false;  // what the request in hand may keep
  bool m_bNothingFollowed = false;  // its bytes ended the receive that completed it
};

}  // namespace velto
