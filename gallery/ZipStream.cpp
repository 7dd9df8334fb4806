/*
 * Writes the archive as a state machine that can pause between steps: Produce takes each entry
 * through header, data and descriptor, then walks the entries again for the central directory and
 * closes with the end records. StartEntry and ContinueData note in m_written what really went out,
 * and the descriptor and central entry are built from those notes. m_nOffset has to count each
 * byte appended, because header offsets and the directory's start are read from it. The
 * constructor does the same size arithmetic in advance, so a change to a record's layout must be
 * made in both places.
 */
#include "gallery/ZipStream.h"

#include <zlib.h>

#include <algorithm>

#include "gallery/PositionPatchCache.h"

namespace velto {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// Bit 3: the CRC and sizes follow the data; bit 11: names are UTF-8.
constexpr std::uint16_t kFlags = 0x0008 | 0x0800;
constexpr std::uint16_t kVersionStored = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::uint16_t kMadeByUnix = 3 << 8;
constexpr std::uint32_t kRegularFileMode = 0100644;
constexpr std::int64_t kMax32 = 0xffffffff;
constexpr std::size_t kMax16 = 0xffff;
constexpr std::int64_t kLocalHeaderSize = 30;
constexpr std::int64_t kLocalZip64Extra = 20;  // id, length and two sizes left zero
constexpr std::int64_t kCentralHeaderSize = 46;
constexpr std::int64_t kZip64EndSize = 56;
constexpr std::int64_t kZip64LocatorSize = 20;
constexpr std::int64_t kEndSize = 22;
constexpr std::int64_t kReadPiece = 64 * 1024;

// Low byte first whatever the machine's own order, as ZIP wants it: through Put32, 0x04034b50 goes
// out as 50 4b 03 04.
void Put16(std::string& out, std::uint64_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void Put32(std::string& out, std::uint64_t value) {
  Put16(out, value & 0xffff);
  Put16(out, (value >> 16) & 0xffff);
}

void Put64(std::string& out, std::uint64_t value) {
  Put32(out, value & 0xffffffff);
  Put32(out, value >> 32);
}

// 0xffffffff itself counts as too big, since in a 32-bit ZIP field it is the mark for "see the
// ZIP64 field".
std::uint64_t Clamp32(std::int64_t value) { return value >= kMax32 ? kMax32 : static_cast<std::uint64_t>(value); }

// MS-DOS date and time in local time, as unzip tools show them; the DOS
// calendar runs from 1980 to 2107.
void DosDateTime(std::time_t time, std::uint16_t& dosTime, std::uint16_t& dosDate) {
  std::tm parts{};
  // tm_year counts from 1900, so 80 is 1980; a time that localtime_r cannot convert gets the same
  // fallback date.
  if (localtime_r(&time, &parts) == nullptr || parts.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;  // 1 January 1980
    return;
  }
  // The year has seven bits: 207 - 80 = 127 is the last that fits, and a larger one would spill
  // out of the field.
  const int year = std::min(parts.tm_year, 207) - 80;
  // Five bits are left for the seconds, so they are stored halved: 13:45:30 becomes 26624 + 1440 +
  // 15 = 28079.
  dosTime = static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
  dosDate = static_cast<std::uint16_t>((year << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
}

// Header, name, data and descriptor together, which must match what StartEntry and FinishEntry
// write. The descriptor is 16 bytes (signature, CRC, two 4-byte sizes) or 24 with 8-byte sizes. A
// 1000-byte file with a 9-byte name takes 30 + 9 + 1000 + 16 = 1055.
std::int64_t LocalPartSize(const ZipEntrySource& entry, bool zip64) {
  return kLocalHeaderSize + static_cast<std::int64_t>(entry.archiveName.size()) + (zip64 ? kLocalZip64Extra : 0) +
         entry.size + (zip64 ? 24 : 16);
}

// The ZIP64 fields of a central entry: the sizes when the file is too big
// for 32 bits, the offset when its header lies past them.
std::int64_t CentralZip64Fields(std::int64_t size, std::int64_t headerOffset) {
  return (size >= kMax32 ? 16 : 0) + (headerOffset >= kMax32 ? 8 : 0);
}

std::int64_t CentralEntrySize(const ZipEntrySource& entry, std::int64_t headerOffset) {
  const std::int64_t fields = CentralZip64Fields(entry.size, headerOffset);
  // The extra field's own id and length cost 4 bytes more, but only when there is something to put
  // in it.
  return kCentralHeaderSize + static_cast<std::int64_t>(entry.archiveName.size()) + (fields ? 4 + fields : 0);
}

bool NeedsZip64End(std::size_t entries, std::int64_t centralStart, std::int64_t centralSize) {
  // A count of 0xffff is already the ZIP64 mark in the 16-bit field, so the plain end record can
  // tell of 65534 entries at most.
  return entries >= kMax16 || centralStart >= kMax32 || centralSize >= kMax32;
}

}  // namespace

CZipStream::CZipStream(std::vector<ZipEntrySource> entries) : m_entries(std::move(entries)) {
  // m_written runs parallel to m_entries, by the same index.
  m_written.resize(m_entries.size());
  std::int64_t offset = 0;
  std::int64_t centralSize = 0;
  for (ZipEntrySource& entry : m_entries) {
    // A negative size counts as an empty file, so that the offsets summed here cannot run
    // backwards.
    entry.size = std::max<std::int64_t>(entry.size, 0);
    // Taken before offset moves on, because the central entry records where this entry's header
    // begins.
    centralSize += CentralEntrySize(entry, offset);
    offset += LocalPartSize(entry, NeedsZip64(entry, offset));
  }
  const bool zip64End = NeedsZip64End(m_entries.size(), offset, centralSize);
  // offset is now where the central directory starts. With no entries the whole archive is the
  // 22-byte end record; the 1055-byte entry above gives 1055 + 55 + 22 = 1132.
  m_nExpectedSize = offset + centralSize + (zip64End ? kZip64EndSize + kZip64LocatorSize : 0) + kEndSize;
}

// Decided before the data goes out, from the listed size, so the local
// header, the descriptor and the central entry agree whatever the file does.
bool CZipStream::NeedsZip64(const ZipEntrySource& entry, std::int64_t headerOffset) {
  // A small file whose header lies past the limit takes the ZIP64 form too, although its sizes
  // would fit.
  return entry.size >= kMax32 || headerOffset >= kMax32;
}

// For finished records only; ContinueData reads file bytes straight into out and moves m_nOffset
// itself.
void CZipStream::Append(std::string& out, const std::string& piece) {
  out += piece;
  m_nOffset += static_cast<std::int64_t>(piece.size());
}

// The limit is tested between steps, so a record is written whole and may overshoot it, while file
// data is cut to what remains. limit must be at least 1: with 0 the loop does not run and the
// answer is kDone.
ZipStep CZipStream::Produce(std::string& out, std::size_t limit) {
  const std::size_t start = out.size();
  while (m_stage != Stage::kDone && out.size() - start < limit) {
    switch (m_stage) {
      case Stage::kHeader:
        if (m_nCurrent == m_entries.size()) {
          // Fixed before the first central entry goes out; WriteEnd derives the directory's size
          // from it. m_nCurrent then starts over as the index of the second walk.
          m_nCentralStart = m_nOffset;
          m_nCurrent = 0;
          m_stage = Stage::kCentral;
        } else {
          StartEntry(out);
          m_stage = Stage::kData;
        }
        break;
      case Stage::kData:
        ContinueData(out, limit - (out.size() - start));
        break;
      case Stage::kDescriptor:
        FinishEntry(out);
        ++m_nCurrent;
        m_stage = Stage::kHeader;
        break;
      case Stage::kCentral:
        if (m_nCurrent == m_entries.size()) {
          m_stage = Stage::kEnd;
        } else {
          WriteCentralEntry(out, m_nCurrent++);
        }
        break;
      case Stage::kEnd:
        WriteEnd(out);
        m_stage = Stage::kDone;
        break;
      case Stage::kDone:
        break;
    }
  }
  // The call that writes the end record still says kMore, because it appended bytes; the call
  // after it says kDone.
  return out.size() > start ? ZipStep::kMore : ZipStep::kDone;
}

void CZipStream::StartEntry(std::string& out) {
  const ZipEntrySource& entry = m_entries[m_nCurrent];
  Written& written = m_written[m_nCurrent];
  // Must be noted before Append moves m_nOffset past this header.
  written.headerOffset = m_nOffset;
  written.zip64 = NeedsZip64(entry, m_nOffset);
  written.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  DosDateTime(entry.writeTime, written.dosTime, written.dosDate);
  // A file that does not open still gets its entry, so the directory's count holds; ContinueData
  // goes straight to the descriptor when the file is not open.
  if (!m_file.OpenForRead(entry.filePath)) ++m_nShortFiles;

  std::string header;
  Put32(header, kLocalHeaderSignature);
  Put16(header, written.zip64 ? kVersionZip64 : kVersionStored);
  Put16(header, kFlags);
  Put16(header, 0);  // stored
  Put16(header, written.dosTime);
  Put16(header, written.dosDate);
  Put32(header, 0);  // CRC, in the descriptor
  // The real sizes are not known yet. The all-ones mark tells a reader to use the ZIP64 field,
  // which also announces 8-byte sizes in the descriptor.
  Put32(header, written.zip64 ? kMax32 : 0);
  Put32(header, written.zip64 ? kMax32 : 0);
  Put16(header, entry.archiveName.size());
  Put16(header, written.zip64 ? kLocalZip64Extra : 0);
  header += entry.archiveName;
  if (written.zip64) {
    Put16(header, kZip64ExtraId);
    // The length leaves out the id and itself: 4 + 16 makes the 20 bytes of kLocalZip64Extra.
    Put16(header, 16);
    Put64(header, 0);
    Put64(header, 0);
  }
  Append(out, header);
}

void CZipStream::ContinueData(std::string& out, std::size_t limit) {
  const ZipEntrySource& entry = m_entries[m_nCurrent];
  Written& written = m_written[m_nCurrent];
  // The listed size is a ceiling: a file that has grown since is cut there, so its sizes still fit
  // the form chosen in its header.
  const std::int64_t left = entry.size - written.size;
  if (!m_file.IsOpen() || left <= 0) {
    m_file.Close();
    m_stage = Stage::kDescriptor;
    return;
  }
  // Looked up once, before the entry's first read; the assignment also drops the patches of the
  // entry before.
  if (written.size == 0) m_pPatches = m_pPositions ? m_pPositions->For(entry.filePath, m_file) : nullptr;
  // At least 1, so that a read of nothing can only mean the end of the file or an error. With room
  // to spare, 150000 bytes go as 65536, 65536 and 18928.
  const std::int64_t want = std::min({left, kReadPiece, static_cast<std::int64_t>(std::max<std::size_t>(limit, 1))});
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(want));
  const std::int64_t got = m_file.Read(out.data() + at, want);
  if (got <= 0) {
    // The file shrank or failed under us: its entry keeps what was read.
    out.resize(at);
    ++m_nShortFiles;
    m_file.Close();
    m_stage = Stage::kDescriptor;
    return;
  }
  // A read may bring less than was asked for; the unused tail is cut off and the next step reads
  // on.
  out.resize(at + static_cast<std::size_t>(got));
  // Before the CRC, which must cover the bytes as sent. written.size is still this piece's
  // position in the file, so it may only advance afterwards.
  if (m_pPatches) ApplyPatches(*m_pPatches, written.size, out.data() + at, static_cast<std::size_t>(got));
  written.crc = static_cast<std::uint32_t>(
      crc32(written.crc, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(got)));
  written.size += got;
  m_nOffset += got;
}

void CZipStream::FinishEntry(std::string& out) {
  const Written& written = m_written[m_nCurrent];
  std::string descriptor;
  Put32(descriptor, kDescriptorSignature);
  Put32(descriptor, written.crc);
  // The width must follow the header's choice, not the size reached, or a reader would misjudge
  // where the next entry begins. Both sizes are equal because the data is stored.
  if (written.zip64) {
    Put64(descriptor, static_cast<std::uint64_t>(written.size));
    Put64(descriptor, static_cast<std::uint64_t>(written.size));
  } else {
    Put32(descriptor, static_cast<std::uint64_t>(written.size));
    Put32(descriptor, static_cast<std::uint64_t>(written.size));
  }
  Append(out, descriptor);
}

void CZipStream::WriteCentralEntry(std::string& out, std::size_t index) {
  const ZipEntrySource& entry = m_entries[index];
  const Written& written = m_written[index];
  // Which fields overflow follows the listed size, as the expected length did.
  const bool bigSize = entry.size >= kMax32;
  const bool farHeader = written.headerOffset >= kMax32;
  const std::int64_t fields = CentralZip64Fields(entry.size, written.headerOffset);
  std::string central;
  Put32(central, kCentralSignature);
  // The high byte names Unix as the maker, which lets unzip tools read the file mode from the
  // external attributes below.
  Put16(central, kMadeByUnix | kVersionZip64);
  Put16(central, written.zip64 ? kVersionZip64 : kVersionStored);
  Put16(central, kFlags);
  Put16(central, 0);
  Put16(central, written.dosTime);
  Put16(central, written.dosDate);
  Put32(central, written.crc);
  // A file listed as big that came out short keeps the mark here and its true size in the ZIP64
  // field, so the entry's length stays as computed.
  Put32(central, bigSize ? kMax32 : Clamp32(written.size));
  Put32(central, bigSize ? kMax32 : Clamp32(written.size));
  Put16(central, entry.archiveName.size());
  Put16(central, fields ? 4 + fields : 0);
  Put16(central, 0);  // comment
  Put16(central, 0);  // disk
  Put16(central, 0);  // internal attributes
  // The Unix mode sits in the upper 16 bits: 0100644 is 0x81a4, giving 0x81a40000.
  Put32(central, static_cast<std::uint64_t>(kRegularFileMode) << 16);
  Put32(central, farHeader ? kMax32 : Clamp32(written.headerOffset));
  central += entry.archiveName;
  if (fields) {
    Put16(central, kZip64ExtraId);
    Put16(central, fields);
    // The order is fixed, sizes before offset; a reader knows which are present from the marks set
    // above.
    if (bigSize) {
      Put64(central, static_cast<std::uint64_t>(written.size));
      Put64(central, static_cast<std::uint64_t>(written.size));
    }
    if (farHeader) Put64(central, static_cast<std::uint64_t>(written.headerOffset));
  }
  Append(out, central);
}

void CZipStream::WriteEnd(std::string& out) {
  // Right only while nothing of the end records has been appended: m_nOffset is then the
  // directory's end, and also where the ZIP64 end record begins.
  const std::int64_t centralSize = m_nOffset - m_nCentralStart;
  const std::size_t count = m_entries.size();
  const bool zip64End = NeedsZip64End(count, m_nCentralStart, centralSize);
  std::string end;
  if (zip64End) {
    const std::int64_t zip64EndOffset = m_nOffset;
    Put32(end, kZip64EndSignature);
    // The record's length leaves out its signature and this field, 4 + 8 bytes, so it says 44.
    Put64(end, kZip64EndSize - 12);
    Put16(end, kMadeByUnix | kVersionZip64);
    Put16(end, kVersionZip64);
    Put32(end, 0);
    Put32(end, 0);
    // Entries on this disk, then in total: the same, as the archive is one piece.
    Put64(end, count);
    Put64(end, count);
    Put64(end, static_cast<std::uint64_t>(centralSize));
    Put64(end, static_cast<std::uint64_t>(m_nCentralStart));
    Put32(end, kZip64LocatorSignature);
    Put32(end, 0);
    Put64(end, static_cast<std::uint64_t>(zip64EndOffset));
    Put32(end, 1);
  }
  Put32(end, kEndSignature);
  Put16(end, 0);
  Put16(end, 0);
  // Once there is a ZIP64 end record, all four fields carry the mark, even those whose value would
  // fit.
  Put16(end, zip64End ? kMax16 : count);
  Put16(end, zip64End ? kMax16 : count);
  Put32(end, zip64End ? kMax32 : static_cast<std::uint64_t>(centralSize));
  Put32(end, zip64End ? kMax32 : static_cast<std::uint64_t>(m_nCentralStart));
  Put16(end, 0);  // comment
  Append(out, end);
}

}  // namespace velto
