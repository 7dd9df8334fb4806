#pragma once
// The one writer of answers: any CAnswer becomes the response's pending
// bytes, with its file or source to follow. It spells the head as the
// answer's kind has it, writes the lines the answer leaves to it (length,
// "Connection", "Date"), and applies HEAD and keep-alive, so no handler cuts
// or patches bytes after they are written.

#include "http/Answer.h"
#include "http/Response.h"

namespace velto {

// How the connection takes the answer.
struct AnswerFraming {
  bool headOnly = false;   // a HEAD: the head alone, its length still the body's
  bool keepAlive = false;  // the connection may carry another request after it
};

// Replaces whatever response held. The connection is kept only when both
// the framing and the answer allow it (response.m_bKeepAlive).
void WriteAnswer(CAnswer&& answer, const AnswerFraming& framing, CResponse& response);

// The head alone, as WriteAnswer writes it.
std::string AnswerHead(const CAnswer& answer, bool keepAlive);

}  // namespace velto
