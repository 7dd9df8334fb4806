#pragma once
// A folder's files as one ZIP archive, produced a piece at a time so that
// memory stays flat whatever the files weigh. Entries are stored without
// compression (photos and videos are compressed already) and switch to
// ZIP64 wherever a size or an offset passes what 32 bits hold.
//
// Names that are UTF-8 carry the UTF-8 flag. Other names keep their bytes,
// without the flag, and add a Unicode Path field with a UTF-8 rendering, so
// that no reader refuses the archive for a name.
//
// A file up to kCrcPassLimit is read once for its CRC just before its
// header, which then holds the CRC and sizes: readers that walk an archive
// from its start refuse stored entries whose sizes come after the data.
// Bigger files (videos) are read once, and their CRC and sizes follow
// their bytes in a data descriptor.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "gallery/media/position/BytePatch.h"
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
  // A file changed between its CRC pass and its data: the archive stopped
  // there, short of its expected size and without its directory, rather
  // than hold an entry that is not what its header says.
  bool StoppedShort() const { return m_bStoppedShort; }

  // The second read of a file this size comes from the page cache and
  // costs a few milliseconds; it covers the photos cameras and phones make.
  static constexpr std::int64_t kCrcPassLimit = 32LL << 20;

 private:
  struct Written {
    std::uint32_t crc = 0;  // of the data as it went out
    std::int64_t size = 0;
    std::uint32_t headerCrc = 0;  // what the local header said, without a descriptor
    std::int64_t headerSize = 0;
    std::int64_t headerOffset = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint16_t flags = 0;
    bool zip64 = false;
    bool descriptor = false;
    std::string unicodePath;  // the extra field, for a name that is not UTF-8
  };
  enum class Stage { kHeader, kData, kEntryEnd, kCentral, kEnd, kDone };

  static bool NeedsZip64(const ZipEntrySource& entry, std::int64_t headerOffset);
  void Append(std::string& out, const std::string& piece);
  std::int64_t ReadEntryBytes(char* to, std::int64_t count);
  void PassForCrc(const ZipEntrySource& entry, Written& written);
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
  std::string m_passBuffer;  // one read piece, for the CRC pass
  std::int64_t m_nOffset = 0;  // bytes of the archive produced so far
  std::int64_t m_nCentralStart = 0;
  std::int64_t m_nExpectedSize = 0;
  int m_nShortFiles = 0;
  bool m_bStoppedShort = false;
  std::shared_ptr<CPositionPatchCache> m_pPositions;
  // Of the entry being read, and how far into its file the reads are.
  std::shared_ptr<const BytePatches> m_pPatches;
  std::int64_t m_nEntryReadAt = 0;
};

}  // namespace velto
