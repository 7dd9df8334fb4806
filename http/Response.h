#pragma once
// The response being written for a connection: the send buffer with its
// pending bytes, the file whose rest follows it (or a body made while it is
// sent), and the header writers.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GmtDate.h"  // HttpDate
#include "http/BodySource.h"
#include "http/ResponseHead.h"  // StatusText, ErrorTitle
#include "http/ServerLimits.h"
#include "platform/File.h"

namespace velto {

class CResponse {
 public:
  CResponse();
  virtual ~CResponse() = default;

  void Append(std::string_view text);
  // The status line from the status table (500 for a code it lacks) and the
  // standard lines; records the code in m_nStatus.
  void StartResponse(int code);
  void AddHeader(std::string_view name, std::string_view value);
  void AddHeaderInt(std::string_view name, std::int64_t value);
  void SendError(int code);
  // Replaces the buffer with complete response bytes (a gallery page).
  void SetBytes(std::string_view bytes, int status);

  // Reads the next chunk of m_hFile into the buffer from its first byte, as
  // many bytes as the buffer holds but no more than m_nFileRemaining (unless
  // -1), and makes them the pending bytes. False (file closed, nothing
  // pending) at the end or on a read error.
  bool ReadNextChunk();
  // Makes the next piece of m_pBody the pending bytes, never more than
  // m_nBodyRemaining. False (source dropped, nothing pending) at its end.
  bool ProduceNextPiece();
  // Forgets the response: empty buffer of 16384 bytes, no file or body
  // source, status 0.
  void Reset();
  // Removes the first count pending bytes after a partial send.
  void Consume(std::size_t count);

  std::vector<char> m_send;
  std::size_t m_nPending = 0;
  CFile m_hFile;
  std::int64_t m_nFileRemaining = -1;  // bytes of the file still to send; -1 all
  bool m_bKeepAlive = false;
  int m_nStatus = 0;
  // Set once sendfile failed for this file: the rest goes through m_send.
  bool m_bBufferedFile = false;
  // Follows the pending bytes when set, instead of a file; its length was
  // announced in the head as m_nBodyRemaining.
  std::shared_ptr<CBodySource> m_pBody;
  std::int64_t m_nBodyRemaining = 0;
  std::string m_piece;  // the source's last piece, kept for its capacity
};

}  // namespace velto
