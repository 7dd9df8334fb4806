#pragma once
// What the server engine hands each complete request to, and what it gets
// back: an answer value, which the engine writes (http/AnswerWriter.h). The
// engine knows nothing about what answers; the dispatcher implements this.

#include <memory>
#include <optional>
#include <string>

#include "http/Answer.h"
#include "http/BodySink.h"
#include "http/ErrorPage.h"
#include "http/Peer.h"
#include "http/Request.h"

namespace velto {

class COpenFileCache;

// What a handler makes of a request's head, before its body is read.
struct CEarlyAnswer {
  // The whole answer: the body is never read and the connection closes.
  std::optional<CAnswer> answer;
  // Else, when set, where the body goes as it arrives (CRequest::m_pBodySink).
  std::unique_ptr<CBodySink> sink;
};

class CRequestHandler {
 public:
  virtual ~CRequestHandler() = default;
  // Called on one of the workers, many at a time, for a request that
  // DispatchOnLoop left to them.
  virtual CAnswer Dispatch(const CRequest& request, const CPeer& peer) = 0;
  // On the loop's thread, which must never block: the answer Dispatch would
  // give, or nothing, and a worker calls Dispatch. By default every answer
  // is fast.
  virtual std::optional<CAnswer> DispatchOnLoop(const CRequest& request, const CPeer& peer) {
    return Dispatch(request, peer);
  }
  // Called once a request's head is in and before its body is read.
  virtual CEarlyAnswer AnswerBeforeBody(const CRequest& /*request*/, const CPeer& /*peer*/) { return {}; }
  // The answer to a request the engine refuses itself (one it cannot read,
  // one no worker can take): the handler's own error page.
  virtual CAnswer ErrorAnswer(int status) const { return MakeErrorAnswer(status, &PlainErrorPage); }
  // Whether a client address is this computer's own; the connection caps
  // never refuse such a client.
  virtual bool IsLocalClient(const std::string& clientAddress) const { return clientAddress == "127.0.0.1"; }
  // The open files the handler keeps for its answers, which the engine
  // empties when descriptors run out and ages; none by default.
  virtual COpenFileCache* OpenFiles() const { return nullptr; }
};

}  // namespace velto
