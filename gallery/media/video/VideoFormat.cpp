/*
 * Tells a video's container from the signature in its first bytes and gives the matching demuxer
 * name. A start that matches nothing becomes None, whose name is empty, and GrabPosterFrame
 * answers that with Undecodable.
 */
#include "gallery/media/video/VideoFormat.h"

namespace velto {

namespace {

bool Begins(std::string_view text, std::string_view prefix, std::size_t at = 0) {
  // The size is tested first because substr throws when at lies past the end of a short text.
  return text.size() >= at + prefix.size() && text.substr(at, prefix.size()) == prefix;
}

// The brands of still pictures in ISO media: HEIF and AVIF are photos.
bool IsStillBrand(std::string_view brand) {
  for (std::string_view still : {"avif", "avis", "heic", "heix", "heim", "heis", "mif1", "msf1"}) {
    if (brand == still) return true;
  }
  return false;
}

}  // namespace

VideoContainer VideoContainerOf(std::string_view start) {
  // An ISO atom opens with a four-byte size, so its type is at 4 and the brand at 8 to 11.
  if (Begins(start, "ftyp", 4) && start.size() >= 12) {
    return IsStillBrand(start.substr(8, 4)) ? VideoContainer::None : VideoContainer::IsoMedia;
  }
  // Older QuickTime files begin with their movie or data atom.
  for (std::string_view atom : {"moov", "mdat", "wide", "free", "skip"}) {
    if (Begins(start, atom, 4)) return VideoContainer::IsoMedia;
  }
  if (Begins(start, "\x1A\x45\xDF\xA3")) return VideoContainer::Matroska;
  if (Begins(start, "RIFF") && Begins(start, "AVI ", 8)) return VideoContainer::Avi;
  return VideoContainer::None;
}

const char* DemuxerName(VideoContainer container) {
  switch (container) {
    case VideoContainer::IsoMedia:
      return "mov";
    case VideoContainer::Matroska:
      return "matroska";
    case VideoContainer::Avi:
      return "avi";
    case VideoContainer::None:
      break;
  }
  return "";
}

}  // namespace velto
