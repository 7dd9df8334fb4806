/*
 * Turns the bytes of a Windows bitmap into rows of 8-bit RGB, or reads only its size and
 * resolution. Both entry points begin with ReadLayout, which checks the headers, the palette and
 * the masks and fills a Layout. DecodeBmp then checks that the pixel rows are all there and walks
 * them by that Layout, so its loops index the bytes without further bounds checks.
 */
#include "gallery/media/BmpDecoder.h"

#include <bit>
#include <cstdint>

namespace velto {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr int kMaxSide = 1 << 16;
constexpr std::uint32_t kPlain = 0, kBitFields = 3;

// Built from the highest byte down: the bytes 34 12 give 0x1234. Bounds are not checked here, so
// callers first make sure that at + width lies within bytes.
std::uint32_t Little(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// One channel of a pixel by its mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t top = 0;  // the largest value under the mask
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    // countr_zero of 0 is 32, and a shift that wide is undefined. top stays 0, and Of answers 0
    // for it.
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    top = mask >> shift;
  }
  unsigned char Of(std::uint32_t pixel) const {
    if (top == 0) return 0;
    // With mask 0x7C00, shift is 10 and top 31, so a field of 16 gives 16 * 255 / 31 = 131 and 31
    // gives 255. The product is 64 bits wide because a field of 32 bits times 255 would overflow.
    return static_cast<unsigned char>(std::uint64_t{(pixel & mask) >> shift} * 255 / top);
  }
};

struct Layout {
  BmpHeader header;
  bool topDown = false;
  int bits = 0;
  std::size_t pixelsAt = 0;
  std::size_t rowBytes = 0;
  std::size_t paletteAt = 0;
  int paletteEntry = 4;
  std::size_t paletteSize = 0;
  Channel red, green, blue;
};

bool ReadLayout(std::string_view bmp, Layout& layout) {
  if (bmp.size() < kFileHeader + 12 || bmp.substr(0, 2) != "BM") return false;
  layout.pixelsAt = Little(bmp, 10, 4);
  const std::uint32_t infoSize = Little(bmp, 14, 4);
  if (infoSize < 12 || bmp.size() < kFileHeader + infoSize) return false;
  std::int64_t width = 0, height = 0;
  std::uint32_t compression = kPlain, colours = 0;
  if (infoSize == 12) {
    width = Little(bmp, 18, 2);
    height = Little(bmp, 20, 2);
    layout.bits = static_cast<int>(Little(bmp, 24, 2));
    layout.paletteEntry = 3;
  } else {
    // The fields read below end at byte 50, which a header of 40 bytes after the first 14 is sure
    // to cover.
    if (infoSize < 40) return false;
    width = static_cast<std::int32_t>(Little(bmp, 18, 4));
    height = static_cast<std::int32_t>(Little(bmp, 22, 4));
    layout.bits = static_cast<int>(Little(bmp, 28, 2));
    compression = Little(bmp, 30, 4);
    layout.header.pixelsPerMillimetre = Little(bmp, 38, 4) / 1000.0;
    colours = Little(bmp, 46, 4);
  }
  if (height < 0) {
    layout.topDown = true;
    // Held in 64 bits, so even the lowest 32-bit height can be negated; kMaxSide then refuses it.
    height = -height;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  layout.header.width = static_cast<int>(width);
  layout.header.height = static_cast<int>(height);
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 =
  // 12 bytes.
  layout.rowBytes = (static_cast<std::size_t>(width) * layout.bits + 31) / 32 * 4;
  layout.paletteAt = kFileHeader + infoSize;

  switch (layout.bits) {
    case 1:
    case 4:
    case 8:
      if (compression != kPlain) return false;
      // A count of 0, or one past what an index can reach, means the full table: at 4 bits, 0 and
      // 300 both give 16, while 10 stays 10.
      layout.paletteSize = colours && colours <= (1u << layout.bits) ? colours : 1u << layout.bits;
      if (bmp.size() < layout.paletteAt + layout.paletteSize * layout.paletteEntry) return false;
      break;
    case 16:
    case 32:
      if (compression == kBitFields) {
        // The masks follow a 40-byte header, or sit inside a longer one.
        if (bmp.size() < kFileHeader + 40 + 12) return false;
        layout.red = Channel(Little(bmp, 54, 4));
        layout.green = Channel(Little(bmp, 58, 4));
        layout.blue = Channel(Little(bmp, 62, 4));
      } else if (compression == kPlain) {
        layout.red = Channel(layout.bits == 16 ? 0x7C00 : 0xFF0000);
        layout.green = Channel(layout.bits == 16 ? 0x03E0 : 0x00FF00);
        layout.blue = Channel(layout.bits == 16 ? 0x001F : 0x0000FF);
      } else {
        return false;
      }
      break;
    case 24:
      if (compression != kPlain) return false;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

bool ReadBmpHeader(std::string_view bmp, BmpHeader& header) {
  Layout layout;
  if (!ReadLayout(bmp, layout)) return false;
  header = layout.header;
  return true;
}

bool DecodeBmp(std::string_view bmp, std::vector<unsigned char>& rgb) {
  Layout layout;
  if (!ReadLayout(bmp, layout)) return false;
  const std::size_t width = static_cast<std::size_t>(layout.header.width);
  const std::size_t height = static_cast<std::size_t>(layout.header.height);
  // The first test keeps the subtraction from wrapping, and dividing avoids a product that could
  // overflow. rowBytes is at least 4 here, as ReadLayout lets no zero width or depth through.
  if (layout.pixelsAt > bmp.size() || (bmp.size() - layout.pixelsAt) / layout.rowBytes < height) return false;
  rgb.assign(width * height * 3, 0);
  for (std::size_t y = 0; y < height; ++y) {
    // Bottom-up with 3 rows, output row 0 comes from stored row 2.
    const std::size_t stored = layout.topDown ? y : height - 1 - y;
    const std::string_view row = bmp.substr(layout.pixelsAt + stored * layout.rowBytes, layout.rowBytes);
    unsigned char* out = rgb.data() + y * width * 3;
    for (std::size_t x = 0; x < width; ++x, out += 3) {
      if (layout.bits <= 8) {
        const std::size_t bit = x * layout.bits;
        const unsigned byte = static_cast<unsigned char>(row[bit / 8]);
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned index = (byte >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
        if (index >= layout.paletteSize) continue;  // black, as other readers show it
        const std::size_t entry = layout.paletteAt + index * layout.paletteEntry;
        // Palette entries, like 24-bit pixels, are stored blue first.
        out[0] = static_cast<unsigned char>(bmp[entry + 2]);
        out[1] = static_cast<unsigned char>(bmp[entry + 1]);
        out[2] = static_cast<unsigned char>(bmp[entry]);
      } else if (layout.bits == 24) {
        out[0] = static_cast<unsigned char>(row[x * 3 + 2]);
        out[1] = static_cast<unsigned char>(row[x * 3 + 1]);
        out[2] = static_cast<unsigned char>(row[x * 3]);
      } else {
        const int bytes = layout.bits / 8;
        const std::uint32_t pixel = Little(row, x * bytes, bytes);
        out[0] = layout.red.Of(pixel);
        out[1] = layout.green.Of(pixel);
        out[2] = layout.blue.Of(pixel);
      }
    }
  }
  return true;
}

}  // namespace velto
