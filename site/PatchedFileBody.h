#pragma once
// A file sent with some of its bytes overwritten (its position blanked):
// read a piece at a time from where the head's range starts and patched
// as it goes, at the file's own length, in place of sendfile.

#include <cstdint>
#include <memory>

#include "gallery/media/position/BytePatch.h"
#include "http/Answer.h"
#include "http/BodySource.h"
#include "platform/File.h"

namespace velto {

class CPatchedFileBody : public CBodySource {
 public:
  // file is read from its offset on, length bytes at most.
  CPatchedFileBody(CFile file, std::int64_t length, std::shared_ptr<const BytePatches> patches)
      : m_file(std::move(file)), m_nRemaining(length), m_pPatches(std::move(patches)) {}
  bool Produce(std::string& out, std::size_t limit) override;

 private:
  CFile m_file;
  std::int64_t m_nRemaining;
  std::shared_ptr<const BytePatches> m_pPatches;
};

// Makes the file body of a 200 or 206 answer a patched body when the
// patches hold any; every other answer is left as it is.
void PatchFileBody(CAnswer& answer, std::shared_ptr<const BytePatches> patches);

}  // namespace velto
