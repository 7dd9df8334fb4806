#pragma once
// Where a photo or video file says where it was taken: the byte spans to
// overwrite, found once per file, so that the file can be handed out
// without its position and at its own length. Knows the formats only.
//
// JPEG (EXIF and XMP segments), PNG (eXIf, and XMP in text chunks, with
// their CRCs), WebP (EXIF and XMP chunks), TIFF (the GPS directory and the
// XMP tag), HEIF and AVIF (the Exif and XMP items), MP4 and MOV (the
// location atoms of the movie's user data and metadata).

#include <cstdint>

#include "gallery/media/position/BytePatch.h"
#include "gallery/media/position/ScanBytes.h"

namespace velto {

// A position lives in the first few hundred KB of a photo: JPEG segments
// before the picture, TIFF directories written ahead of the strips.
inline constexpr std::int64_t kPositionHeadBytes = 512 * 1024;
// A metadata block read whole (a chunk, an item, a movie's user data);
// real ones are a few KB, and past this one is not scanned.
inline constexpr std::int64_t kMaxMetadataBlock = 1024 * 1024;

// The patches that blank the file's position; none for a file without one
// or of another format. Bounded reads only, never past the file's end.
BytePatches FindPositionPatches(const CScanBytes& file);

// The parts, for the formats of ISO boxes (HeifPosition.cpp,
// MovieLocation.cpp).
BytePatches HeifPositionPatches(const CScanBytes& file);
BytePatches MovieLocationPatches(const CScanBytes& file);

// Patches of text blanked with BlankXmpPosition, for bytes read at offset.
void AddXmpPatches(const std::string& text, std::int64_t offset, BytePatches& patches);

}  // namespace velto
