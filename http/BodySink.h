#pragma once
// Where the body of a request goes when it must not be held in memory (a
// photo a guest adds): the handler sets one in the request before its body
// is read, and the engine hands it each piece as it arrives. A request with
// a sink may be longer than kMaxBodyLength; its m_body stays empty.

#include <cstddef>

namespace velto {

class CBodySink {
 public:
  virtual ~CBodySink() = default;
  // The next bytes of the body; false when they could not be kept, which
  // ends the request with a 500 and closes the connection.
  virtual bool Take(const char* data, std::size_t size) = 0;
};

}  // namespace velto
