#include "http/Response.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

constexpr std::size_t kGrowthStep = 16384;

}  // namespace

CResponse::CResponse() : m_send(kSendBufferSize, '\0') {}

void CResponse::Grow(std::size_t count) { m_send.resize(m_nPending + ((count / kGrowthStep) + 1) * kGrowthStep); }

bool CResponse::ReadNextChunk() {
  if (!m_hFile.IsOpen()) return false;
  // A gallery response may have left a small buffer; chunks are never smaller.
  if (m_send.size() < kSendBufferSize) m_send.resize(kSendBufferSize);
  std::int64_t wanted = static_cast<std::int64_t>(m_send.size());
  if (m_nFileRemaining >= 0) wanted = std::min(wanted, m_nFileRemaining);
  std::int64_t got = wanted > 0 ? m_hFile.Read(m_send.data(), wanted) : 0;
  if (got <= 0) {
    m_hFile.Close();
    m_nPending = 0;
    return false;
  }
  if (m_nFileRemaining >= 0) m_nFileRemaining -= got;
  m_nPending = static_cast<std::size_t>(got);
  return true;
}

bool CResponse::ProduceNextPiece() {
  m_nPending = 0;
  if (!m_pBody) return false;
  m_piece.clear();
  if (m_nBodyRemaining <= 0 || !m_pBody->Produce(m_piece, kSendBufferSize) || m_piece.empty()) {
    m_pBody.reset();
    return false;
  }
  // A source that runs past its announced length would start the next
  // response inside this body: what passes it is cut, and the end comes.
  std::size_t now = m_piece.size();
  if (static_cast<std::int64_t>(now) > m_nBodyRemaining) now = static_cast<std::size_t>(m_nBodyRemaining);
  Append(std::string_view(m_piece.data(), now));
  m_nBodyRemaining -= static_cast<std::int64_t>(now);
  return true;
}

void CResponse::Consume(std::size_t count) {
  count = std::min(count, m_nPending);
  // The buffer keeps its size: file chunks are read at that size.
  std::memmove(m_send.data(), m_send.data() + count, m_nPending - count);
  m_nPending -= count;
}

void CResponse::Reset() {
  // Only the pending bytes count: the old contents need no clearing.
  m_send.resize(kSendBufferSize);
  m_nPending = 0;
  m_hFile.Close();
  m_nFileRemaining = -1;
  m_nStatus = 0;
  m_bBufferedFile = false;
  m_pBody.reset();
  m_nBodyRemaining = 0;
}

}  // namespace velto
