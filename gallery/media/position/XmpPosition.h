#pragma once
// XMP packets, kept as plain text inside photos, name the position in
// properties such as exif:GPSLatitude. Their values are overwritten with
// spaces where they stand, so the packet keeps its length and stays XML.

#include <string>

namespace velto {

// Blanks the value of every exif:GPS property in text, in attribute form
// (exif:GPSLatitude="37,20.1N") and in element form
// (<exif:GPSLatitude>37,20.1N</exif:GPSLatitude>). True when one was found.
bool BlankXmpPosition(std::string& text);

}  // namespace velto
