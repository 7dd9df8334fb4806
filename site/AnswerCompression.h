#pragma once
// Text answers (pages, JSON, styles, scripts) compressed for a client that
// says it takes gzip or deflate (Accept-Encoding, RFC 9110 12.5.3), with
// Vary: Accept-Encoding; a client that does not ask gets every byte as
// before. Files sent from disk are never compressed: they keep sendfile
// and their byte ranges.

#include <string>

#include "gallery/PageAnswer.h"

namespace velto {

enum class ContentCoding { Identity, Gzip, Deflate };

// The coding the client takes best among gzip and deflate (gzip on a tie,
// "*" as gzip); Identity when neither, or both at q=0.
ContentCoding AcceptedCoding(const std::string& acceptEncoding);

// Compresses the answer's body in place when it is text long enough to
// gain, adding the head's lines that say so; false when left alone.
bool CompressAnswer(CPageAnswer& answer, ContentCoding coding);

}  // namespace velto
