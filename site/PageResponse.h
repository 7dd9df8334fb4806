#pragma once
// The one writer of a page answer's head: status line, the page's extra
// lines, length, connection, no-cache and type; and the cut for a HEAD.

#include "gallery/PageAnswer.h"
#include "http/Response.h"

namespace velto {

// Replaces the response with the answer: its head, and its body unless the
// request was a HEAD (the length stays the body's).
void WritePageAnswer(const CPageAnswer& answer, bool keepAlive, bool headOnly, CResponse& response);

}  // namespace velto
