#pragma once
// The details panel of the phone gallery's photo view: how the photo was
// taken, from its EXIF block, and its pixel and file size. Every text is
// escaped for the page.

#include <string>

namespace velto {

class CChildGroup;
class CRawHelper;

struct DetailsOptions {
  // The map site's address with {lat} and {lon}; empty for no link.
  std::string mapUrl;
  // The GPS position is shown at all: a photo's location is private.
  bool showPosition = false;
  // Reads a camera raw file's pixel size in children of that group;
  // without both it is not shown.
  const CRawHelper* raw = nullptr;
  CChildGroup* rawChildren = nullptr;
};

// A <dl> of the facts known; an empty string when none is.
std::string DetailsList(const std::string& localPath, const DetailsOptions& options);

// The map site's address for a position: the template's {lat} and {lon}
// replaced by the degrees. Empty when the template is, or when it is no
// http or https address (a "javascript:" one would run in the page).
std::string MapLink(const std::string& mapUrl, double latitude, double longitude);

}  // namespace velto
