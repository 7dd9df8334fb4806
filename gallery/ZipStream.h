#pragma once
// A folder's files as one ZIP archive, produced a piece at a time so that
// memory stays flat whatever the files weigh. Entries are stored without
// compression (photos and videos are compressed already), named in UTF-8,
// and switch to ZIP64 wherever a size or an offset passes what 32 bits hold.
// Each entry's CRC is known only once its bytes have gone out, so it follows
// them in a data descriptor.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "gallery/BytePatch.h"
#include "platform/File.h"

namespace velto {

class CPositionPatchCache;

struct ZipEntrySource {
  std::string archiveName;  // "sub/photo.jpg": "/" between folders, never leading
  std::string filePath;
  std::int64_t size = 0;    // as listed; a file is never sent past it
  std::time_t writeTime = 0;
};

enum class ZipStep { kMore, kDone };

class CZipStream {
 public:
  explicit CZipStream(std::vector<ZipEntrySource> entries);

  // Appends the next piece of the archive to out, at most about limit bytes;
  // kDone once the archive is complete (nothing is appended then).
  ZipStep Produce(std::string& out, std::size_t limit);

  // Each entry's data goes out with the file's position blanked, as the
  // cache finds it (a guest's archive); its CRC is that of the bytes sent.
  void BlankPositionsWith(std::shared_ptr<CPositionPatchCache> positions) { m_pPositions = std::move(positions); }

  // The archive's length if every file keeps the size it was listed with.
  std::int64_t ExpectedSize() const { return m_nExpectedSize; }
  // Files that could not be read, or ended before their listed size, while
  // the archive was made; their entries hold what could be read.
  int ShortFiles() const { return m_nShortFiles; }

 private:
  struct Written {
    std::uint32_t crc = 0;
    std::int64_t size = 0;
    std::int64_t headerOffset = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    bool zip64 = false;
  };
  enum class Stage { kHeader, kData, kDescriptor, kCentral, kEnd, kDone };

  static bool NeedsZip64(const ZipEntrySource& entry, std::int64_t headerOffset);
  void Append(std::string& out, const std::string& piece);
  void StartEntry(std::string& out);
  void ContinueData(std::string& out, std::size_t limit);
  void FinishEntry(std::string& out);
  void WriteCentralEntry(std::string& out, std::size_t index);
  void WriteEnd(std::string& out);

  std::vector<ZipEntrySource> m_entries;
  std::vector<Written> m_written;
  std::size_t m_nCurrent = 0;
  Stage m_stage = Stage::kHeader;
  CFile m_file;
  std::int64_t m_nOffset = 0;  // bytes of the archive produced so far
  std::int64_t m_nCentralStart = 0;
  std::int64_t m_nExpectedSize = 0;
  int m_nShortFiles = 0;
  std::shared_ptr<CPositionPatchCache> m_pPositions;
  std::shared_ptr<const BytePatches> m_pPatches;  // of the entry being read
};

}  // namespace velto
