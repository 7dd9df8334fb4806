#pragma once
// A response body made while it is sent: the engine pulls it a piece at a
// time as the socket takes bytes, so a body of any length costs one piece
// of memory and a slow reader holds no thread.

#include <cstddef>
#include <string>

namespace velto {

class CBodySource {
 public:
  virtual ~CBodySource() = default;
  // Appends the next piece to out, at most about limit bytes; false once the
  // body is complete (nothing is appended then).
  virtual bool Produce(std::string& out, std::size_t limit) = 0;
};

}  // namespace velto
