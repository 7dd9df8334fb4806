#include "gallery/finding/ZipStream.h"

#include <zlib.h>

#include <algorithm>

#include "gallery/media/position/PositionPatchCache.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;
constexpr std::uint16_t kFlagDescriptor = 0x0008;  // the CRC and sizes follow the data
constexpr std::uint16_t kFlagUtf8 = 0x0800;        // the name is UTF-8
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

std::uint64_t Clamp32(std::int64_t value) { return value >= kMax32 ? kMax32 : static_cast<std::uint64_t>(value); }

// MS-DOS date and time in local time, as unzip tools show them; the DOS
// calendar runs from 1980 to 2107.
void DosDateTime(std::time_t time, std::uint16_t& dosTime, std::uint16_t& dosDate) {
  std::tm parts{};
  if (localtime_r(&time, &parts) == nullptr || parts.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;  // 1 January 1980
    return;
  }
  const int year = std::min(parts.tm_year, 207) - 80;
  dosTime = static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
  dosDate = static_cast<std::uint16_t>((year << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
}

// The Unicode Path field of a name that is not UTF-8: its UTF-8 rendering,
// tied by the CRC to the stored bytes so a reader can tell it is current.
std::string UnicodePathExtra(const std::string& name) {
  if (IsValidUtf8(name)) return {};
  const std::string text = Utf8WithLatin1Fallback(name);
  std::string field;
  Put16(field, kUnicodePathExtraId);
  Put16(field, 5 + text.size());
  field += '\x01';  // version
  Put32(field, crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
  field += text;
  return field;
}

bool UsesDescriptor(const ZipEntrySource& entry) { return entry.size > CZipStream::kCrcPassLimit; }

// A descriptor holds 8-byte sizes only after a local header with a ZIP64
// field, so a descriptor entry that needs ZIP64 carries one (its sizes left
// zero); an entry whose header holds its sizes, all under 4 GiB, needs
// ZIP64 only in the central directory.
bool LocalZip64Extra(bool zip64, bool descriptor) { return zip64 && descriptor; }

std::int64_t LocalPartSize(const ZipEntrySource& entry, bool zip64, std::size_t unicodePath) {
  const bool descriptor = UsesDescriptor(entry);
  return kLocalHeaderSize + static_cast<std::int64_t>(entry.archiveName.size() + unicodePath) +
         (LocalZip64Extra(zip64, descriptor) ? kLocalZip64Extra : 0) + entry.size +
         (descriptor ? (zip64 ? 24 : 16) : 0);
}

// The ZIP64 fields of a central entry: the sizes when the file is too big
// for 32 bits, the offset when its header lies past them.
std::int64_t CentralZip64Fields(std::int64_t size, std::int64_t headerOffset) {
  return (size >= kMax32 ? 16 : 0) + (headerOffset >= kMax32 ? 8 : 0);
}

std::int64_t CentralEntrySize(const ZipEntrySource& entry, std::int64_t headerOffset, std::size_t unicodePath) {
  const std::int64_t fields = CentralZip64Fields(entry.size, headerOffset);
  return kCentralHeaderSize + static_cast<std::int64_t>(entry.archiveName.size() + unicodePath) +
         (fields ? 4 + fields : 0);
}

bool NeedsZip64End(std::size_t entries, std::int64_t centralStart, std::int64_t centralSize) {
  return entries >= kMax16 || centralStart >= kMax32 || centralSize >= kMax32;
}

}  // namespace

CZipStream::CZipStream(std::vector<ZipEntrySource> entries) : m_entries(std::move(entries)) {
  m_written.resize(m_entries.size());
  std::int64_t offset = 0;
  std::int64_t centralSize = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    ZipEntrySource& entry = m_entries[i];
    Written& written = m_written[i];
    entry.size = std::max<std::int64_t>(entry.size, 0);
    written.unicodePath = UnicodePathExtra(entry.archiveName);
    written.descriptor = UsesDescriptor(entry);
    written.flags = static_cast<std::uint16_t>((written.unicodePath.empty() ? kFlagUtf8 : 0) |
                                               (written.descriptor ? kFlagDescriptor : 0));
    centralSize += CentralEntrySize(entry, offset, written.unicodePath.size());
    offset += LocalPartSize(entry, NeedsZip64(entry, offset), written.unicodePath.size());
  }
  const bool zip64End = NeedsZip64End(m_entries.size(), offset, centralSize);
  m_nExpectedSize = offset + centralSize + (zip64End ? kZip64EndSize + kZip64LocatorSize : 0) + kEndSize;
}

// Decided before the data goes out, from the listed size, so the local
// header, the descriptor and the central entry agree whatever the file does.
bool CZipStream::NeedsZip64(const ZipEntrySource& entry, std::int64_t headerOffset) {
  return entry.size >= kMax32 || headerOffset >= kMax32;
}

void CZipStream::Append(std::string& out, const std::string& piece) {
  out += piece;
  m_nOffset += static_cast<std::int64_t>(piece.size());
}

ZipStep CZipStream::Produce(std::string& out, std::size_t limit) {
  const std::size_t start = out.size();
  while (m_stage != Stage::kDone && out.size() - start < limit) {
    switch (m_stage) {
      case Stage::kHeader:
        if (m_nCurrent == m_entries.size()) {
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
      case Stage::kEntryEnd:
        FinishEntry(out);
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
  return out.size() > start ? ZipStep::kMore : ZipStep::kDone;
}

// Every byte of an entry's data is read through here, in the CRC pass and
// in the stream alike, so the CRC in a header is that of the bytes sent.
// Every byte of an entry is read here, for the CRC pass and the data alike,
// so both see a guest's file with its position blanked.
std::int64_t CZipStream::ReadEntryBytes(char* to, std::int64_t count) {
  const std::int64_t got = m_file.Read(to, count);
  if (got <= 0) return got;
  if (m_pPatches) ApplyPatches(*m_pPatches, m_nEntryReadAt, to, static_cast<std::size_t>(got));
  m_nEntryReadAt += got;
  return got;
}

// Reads the open file up to its listed size for the CRC and size its
// header will hold, then goes back to its start for the data.
void CZipStream::PassForCrc(const ZipEntrySource& entry, Written& written) {
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  std::int64_t size = 0;
  m_passBuffer.resize(static_cast<std::size_t>(kReadPiece));
  while (size < entry.size) {
    const std::int64_t got = ReadEntryBytes(m_passBuffer.data(), std::min(kReadPiece, entry.size - size));
    if (got <= 0) break;
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(m_passBuffer.data()), static_cast<uInt>(got)));
    size += got;
  }
  if (size < entry.size) ++m_nShortFiles;
  // Unable to go back, the stream reads nothing and the check after the
  // data stops the archive.
  if (!m_file.Seek(0)) m_file.Close();
  m_nEntryReadAt = 0;
  written.headerCrc = crc;
  written.headerSize = size;
}

void CZipStream::StartEntry(std::string& out) {
  const ZipEntrySource& entry = m_entries[m_nCurrent];
  Written& written = m_written[m_nCurrent];
  written.headerOffset = m_nOffset;
  written.zip64 = NeedsZip64(entry, m_nOffset);
  written.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  DosDateTime(entry.writeTime, written.dosTime, written.dosDate);
  m_pPatches = nullptr;
  m_nEntryReadAt = 0;
  if (!m_file.OpenForRead(entry.filePath)) {
    ++m_nShortFiles;
  } else {
    if (m_pPositions) m_pPatches = m_pPositions->For(entry.filePath, m_file);
    if (!written.descriptor) PassForCrc(entry, written);
  }

  const bool zip64Extra = LocalZip64Extra(written.zip64, written.descriptor);
  std::string header;
  Put32(header, kLocalHeaderSignature);
  Put16(header, written.zip64 ? kVersionZip64 : kVersionStored);
  Put16(header, written.flags);
  Put16(header, 0);  // stored
  Put16(header, written.dosTime);
  Put16(header, written.dosDate);
  if (written.descriptor) {
    Put32(header, 0);
    Put32(header, zip64Extra ? kMax32 : 0);
    Put32(header, zip64Extra ? kMax32 : 0);
  } else {
    Put32(header, written.headerCrc);
    Put32(header, static_cast<std::uint64_t>(written.headerSize));
    Put32(header, static_cast<std::uint64_t>(written.headerSize));
  }
  Put16(header, entry.archiveName.size());
  Put16(header, (zip64Extra ? kLocalZip64Extra : 0) + written.unicodePath.size());
  header += entry.archiveName;
  if (zip64Extra) {
    Put16(header, kZip64ExtraId);
    Put16(header, 16);
    Put64(header, 0);
    Put64(header, 0);
  }
  header += written.unicodePath;
  Append(out, header);
}

void CZipStream::ContinueData(std::string& out, std::size_t limit) {
  const ZipEntrySource& entry = m_entries[m_nCurrent];
  Written& written = m_written[m_nCurrent];
  const std::int64_t left = (written.descriptor ? entry.size : written.headerSize) - written.size;
  if (!m_file.IsOpen() || left <= 0) {
    m_file.Close();
    m_stage = Stage::kEntryEnd;
    return;
  }
  const std::int64_t want = std::min({left, kReadPiece, static_cast<std::int64_t>(std::max<std::size_t>(limit, 1))});
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(want));
  const std::int64_t got = ReadEntryBytes(out.data() + at, want);
  if (got <= 0) {
    // The file shrank or failed under us: its entry keeps what was read,
    // which its descriptor tells; an entry whose header told is stopped by
    // the check after the data.
    out.resize(at);
    if (written.descriptor) ++m_nShortFiles;
    m_file.Close();
    m_stage = Stage::kEntryEnd;
    return;
  }
  out.resize(at + static_cast<std::size_t>(got));
  written.crc = static_cast<std::uint32_t>(
      crc32(written.crc, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(got)));
  written.size += got;
  m_nOffset += got;
}

void CZipStream::FinishEntry(std::string& out) {
  const Written& written = m_written[m_nCurrent];
  if (!written.descriptor) {
    if (written.crc != written.headerCrc || written.size != written.headerSize) {
      m_bStoppedShort = true;
      m_stage = Stage::kDone;
      return;
    }
    ++m_nCurrent;
    m_stage = Stage::kHeader;
    return;
  }
  std::string descriptor;
  Put32(descriptor, kDescriptorSignature);
  Put32(descriptor, written.crc);
  if (written.zip64) {
    Put64(descriptor, static_cast<std::uint64_t>(written.size));
    Put64(descriptor, static_cast<std::uint64_t>(written.size));
  } else {
    Put32(descriptor, static_cast<std::uint64_t>(written.size));
    Put32(descriptor, static_cast<std::uint64_t>(written.size));
  }
  Append(out, descriptor);
  ++m_nCurrent;
  m_stage = Stage::kHeader;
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
  Put16(central, kMadeByUnix | kVersionZip64);
  Put16(central, written.zip64 ? kVersionZip64 : kVersionStored);
  Put16(central, written.flags);
  Put16(central, 0);
  Put16(central, written.dosTime);
  Put16(central, written.dosDate);
  Put32(central, written.crc);
  Put32(central, bigSize ? kMax32 : Clamp32(written.size));
  Put32(central, bigSize ? kMax32 : Clamp32(written.size));
  Put16(central, entry.archiveName.size());
  Put16(central, (fields ? 4 + fields : 0) + written.unicodePath.size());
  Put16(central, 0);  // comment
  Put16(central, 0);  // disk
  Put16(central, 0);  // internal attributes
  Put32(central, static_cast<std::uint64_t>(kRegularFileMode) << 16);
  Put32(central, farHeader ? kMax32 : Clamp32(written.headerOffset));
  central += entry.archiveName;
  if (fields) {
    Put16(central, kZip64ExtraId);
    Put16(central, fields);
    if (bigSize) {
      Put64(central, static_cast<std::uint64_t>(written.size));
      Put64(central, static_cast<std::uint64_t>(written.size));
    }
    if (farHeader) Put64(central, static_cast<std::uint64_t>(written.headerOffset));
  }
  central += written.unicodePath;
  Append(out, central);
}

void CZipStream::WriteEnd(std::string& out) {
  const std::int64_t centralSize = m_nOffset - m_nCentralStart;
  const std::size_t count = m_entries.size();
  const bool zip64End = NeedsZip64End(count, m_nCentralStart, centralSize);
  std::string end;
  if (zip64End) {
    const std::int64_t zip64EndOffset = m_nOffset;
    Put32(end, kZip64EndSignature);
    Put64(end, kZip64EndSize - 12);
    Put16(end, kMadeByUnix | kVersionZip64);
    Put16(end, kVersionZip64);
    Put32(end, 0);
    Put32(end, 0);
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
  Put16(end, zip64End ? kMax16 : count);
  Put16(end, zip64End ? kMax16 : count);
  Put32(end, zip64End ? kMax32 : static_cast<std::uint64_t>(centralSize));
  Put32(end, zip64End ? kMax32 : static_cast<std::uint64_t>(m_nCentralStart));
  Put16(end, 0);  // comment
  Append(out, end);
}

}  // namespace velto
