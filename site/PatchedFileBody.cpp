/*
 * Sends a file's range with patches laid over it: PatchFileBody swaps the answer's file body for a
 * source whose Produce appends one patched piece a call.
 */
#include "site/PatchedFileBody.h"

#include <algorithm>

namespace velto {

bool CPatchedFileBody::Produce(std::string& out, std::size_t limit) {
  if (m_nRemaining <= 0 || !m_file.IsOpen()) return false;
  const std::int64_t want =
      std::min<std::int64_t>(m_nRemaining, static_cast<std::int64_t>(std::max<std::size_t>(limit, 1)));
  // Taken before the read moves it, as patches go by place in the file: 100 bytes from 500 at
  // limit 64 give pieces at 500 and 564.
  const std::int64_t offset = m_file.Offset();
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(want));
  const std::int64_t got = m_file.Read(out.data() + at, want);
  if (got <= 0) {
    // Shrunk or failed: the send loop ends the connection short of the length.
    out.resize(at);
    m_file.Close();
    return false;
  }
  // After a short read the unfilled tail is cut; the next call reads on.
  out.resize(at + static_cast<std::size_t>(got));
  ApplyPatches(*m_pPatches, offset, out.data() + at, static_cast<std::size_t>(got));
  m_nRemaining -= got;
  return true;
}

void PatchFileBody(CAnswer& answer, std::shared_ptr<const BytePatches> patches) {
  auto* body = std::get_if<CAnswer::FileBody>(&answer.Body());
  if (!patches || patches->empty() || !body || body->length <= 0 || !body->file.Seek(body->offset)) return;
  const std::int64_t length = body->length;
  answer.SetSource(std::make_shared<CPatchedFileBody>(std::move(body->file), length, std::move(patches)), length);
}

}  // namespace velto
