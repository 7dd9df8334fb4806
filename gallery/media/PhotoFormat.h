#pragma once
// The photo formats the gallery lists, told by the file's own first bytes
// rather than by its name, so that a file named .png that holds SVG, PDF or
// anything else never reaches a decoder of that other format.

#include <cstddef>
#include <string_view>

namespace velto {

// Raw is never told by the signature: a camera's raw file is most often a
// TIFF by its first bytes, and is known by its name.
enum class PhotoFormat { Unknown, Jpeg, Png, Gif, Webp, Tiff, Heif, Jxl, Bmp, Raw };

// How many first bytes PhotoFormatOf looks at.
inline constexpr std::size_t kPhotoSignatureBytes = 32;

PhotoFormat PhotoFormatOf(std::string_view start);

// Pages beyond this make a TIFF a hostile one: the decoder reads every
// page's directory before the first page, whatever page is asked for.
inline constexpr int kMaxTiffPages = 256;

// The pages of a TIFF held whole in memory, counted by walking its chain of
// directories, up to limit + 1; -1 when the chain is broken or loops.
int TiffPageCount(std::string_view tiff, int limit);

}  // namespace velto
