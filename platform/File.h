#pragma once
// An open file descriptor that closes itself, or a share of one that
// another CFile opened. Sizes and offsets are 64-bit; each CFile reads from
// its own offset, so many may share one descriptor at once.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/FileInfo.h"

namespace velto {

class CFile {
 public:
  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  CFile(CFile&& other) noexcept { *this = std::move(other); }
  CFile& operator=(CFile&& other) noexcept;

  // Opens an existing regular file for reading; refuses anything else
  // (a FIFO would block the thread). Sets errno on failure.
  bool OpenForRead(const std::string& path);
  // Reads the open file owner from offset 0 on; owner stays open at least
  // as long as this share. False when owner is not open. Taken by value,
  // so a caller that moves its copy in costs the shared count no more.
  bool Share(std::shared_ptr<const CFile> owner);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();
  // Reads up to count bytes at the offset and moves past them; returns the
  // number read, 0 at the end, -1 on error.
  std::int64_t Read(void* buffer, std::int64_t count);
  bool Seek(std::int64_t offset);
  std::int64_t Offset() const { return m_nOffset; }
  // After bytes were taken from the descriptor at Offset() by other means.
  void Advance(std::int64_t count) { m_nOffset += count; }
  // Size and last write time as the open found them, so that a reader of
  // a growing file keeps to the length it announced; -1 / false when closed.
  std::int64_t Size() const { return m_fd >= 0 ? m_identity.size : -1; }
  bool WriteTime(std::time_t& out) const;
  // Which version of the file the open found.
  const FileIdentity& Identity() const { return m_identity; }
  // How many names the file had when it was opened (more than one: hard links).
  unsigned LinkCount() const { return m_nLinks; }
  // Where the open file really is, every link resolved, as the kernel names
  // the descriptor; empty when closed or unknown. A share reads its owner's,
  // so the cost of the look is paid once per open, not once per answer.
  const std::string& RealPath() const { return m_pOwner ? m_pOwner->m_strRealPath : m_strRealPath; }
  // Reads RealPath from the descriptor; false when it cannot be read.
  bool ResolveRealPath();
  int Fd() const { return m_fd; }

 private:
  int m_fd = -1;
  std::int64_t m_nOffset = 0;
  FileIdentity m_identity;
  unsigned m_nLinks = 0;
  std::string m_strRealPath;
  // Set for a share: the owner closes the descriptor, not this.
  std::shared_ptr<const CFile> m_pOwner;
};

}  // namespace velto
