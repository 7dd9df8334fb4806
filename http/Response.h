#pragma once
// The response going out on a connection: the send buffer with its pending
// bytes, and the file whose rest follows it (or a body made while it is
// sent). The answer writer (http/AnswerWriter.h) fills it; the send loop
// empties it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/BodySource.h"
#include "http/ServerLimits.h"
#include "platform/File.h"

namespace velto {

class CResponse {
 public:
  CResponse();
  virtual ~CResponse() = default;

  // Inline: a head is written a few bytes at a time.
  void Append(std::string_view text) {
    if (m_nPending + text.size() > m_send.size()) Grow(text.size());
    std::memcpy(m_send.data() + m_nPending, text.data(), text.size());
    m_nPending += text.size();
  }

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

 private:
  // Room for count more pending bytes, in steps of 16384.
  void Grow(std::size_t count);
};

}  // namespace velto
