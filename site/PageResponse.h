#pragma once
// A gallery page as an answer: status line in the pages' spelling, the
// page's extra lines, length, connection, no-cache and type.

#include "gallery/PageAnswer.h"
#include "http/Answer.h"
#include "http/Response.h"

namespace velto {

CAnswer AnswerOfPage(CPageAnswer page);

// Replaces the response with the page's answer: its head, and its body
// unless the request was a HEAD (the length stays the body's).
void WritePageAnswer(const CPageAnswer& answer, bool keepAlive, bool headOnly, CResponse& response);

}  // namespace velto
