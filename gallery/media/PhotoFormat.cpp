#include "gallery/media/PhotoFormat.h"

#include <cstdint>
#include <unordered_set>

namespace velto {

namespace {

bool Begins(std::string_view text, std::string_view prefix, std::size_t at = 0) {
  return text.size() >= at + prefix.size() && text.substr(at, prefix.size()) == prefix;
}

// An ISO media file whose major brand is a still image of HEIF or AVIF.
bool IsHeif(std::string_view start) {
  if (!Begins(start, "ftyp", 4) || start.size() < 12) return false;
  const std::string_view brand = start.substr(8, 4);
  for (std::string_view still : {"avif", "avis", "heic", "heix", "heim", "heis", "mif1", "msf1"}) {
    if (brand == still) return true;
  }
  return false;
}

class CTiffReader {
 public:
  CTiffReader(std::string_view bytes, bool little) : m_bytes(bytes), m_bLittle(little) {}
  bool Read(std::uint64_t at, int width, std::uint64_t& value) const {
    if (at > m_bytes.size() || m_bytes.size() - at < static_cast<std::uint64_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
      const std::uint64_t byte = static_cast<unsigned char>(m_bytes[at + (m_bLittle ? width - 1 - i : i)]);
      value = (value << 8) | byte;
    }
    return true;
  }

 private:
  std::string_view m_bytes;
  bool m_bLittle;
};

}  // namespace

PhotoFormat PhotoFormatOf(std::string_view start) {
  if (Begins(start, "\xFF\xD8\xFF")) return PhotoFormat::Jpeg;
  if (Begins(start, "\x89PNG\r\n\x1A\n")) return PhotoFormat::Png;
  if (Begins(start, "GIF87a") || Begins(start, "GIF89a")) return PhotoFormat::Gif;
  if (Begins(start, "RIFF") && Begins(start, "WEBP", 8)) return PhotoFormat::Webp;
  if (Begins(start, std::string_view("II*\0", 4)) || Begins(start, std::string_view("MM\0*", 4)) ||
      Begins(start, std::string_view("II+\0", 4)) || Begins(start, std::string_view("MM\0+", 4)))
    return PhotoFormat::Tiff;
  if (IsHeif(start)) return PhotoFormat::Heif;
  // JPEG XL: a bare codestream, or the codestream in its ISO container.
  if (Begins(start, "\xFF\x0A") || Begins(start, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)))
    return PhotoFormat::Jxl;
  // "BM", then the file's size and two reserved words; the header's own
  // size of a known version keeps other "BM" texts out.
  if (Begins(start, "BM") && start.size() >= 18) {
    const std::uint32_t header = static_cast<unsigned char>(start[14]) | static_cast<unsigned char>(start[15]) << 8 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(start[16])) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(start[17])) << 24;
    for (std::uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
      if (header == known) return PhotoFormat::Bmp;
    }
  }
  return PhotoFormat::Unknown;
}

// Classic TIFF: a 4-byte offset to the first directory, each directory a
// 2-byte count of 12-byte entries and a 4-byte offset to the next. BigTIFF
// widens these to 8, 20 and 8 bytes.
int TiffPageCount(std::string_view tiff, int limit) {
  if (tiff.size() < 8) return -1;
  const bool little = tiff[0] == 'I';
  CTiffReader reader(tiff, little);
  std::uint64_t version = 0;
  reader.Read(2, 2, version);
  const bool big = version == 43;
  const int offsetWidth = big ? 8 : 4, countWidth = big ? 8 : 2, entryWidth = big ? 20 : 12;
  std::uint64_t at = 0;
  if (!reader.Read(big ? 8 : 4, offsetWidth, at)) return -1;
  std::unordered_set<std::uint64_t> seen;
  int pages = 0;
  while (at != 0) {
    if (pages > limit) return pages;
    if (!seen.insert(at).second) return -1;
    std::uint64_t entries = 0;
    if (!reader.Read(at, countWidth, entries)) return -1;
    const std::uint64_t next = at + static_cast<std::uint64_t>(countWidth) + entries * entryWidth;
    if (entries > tiff.size() || !reader.Read(next, offsetWidth, at)) return -1;
    ++pages;
  }
  return pages;
}

}  // namespace velto
