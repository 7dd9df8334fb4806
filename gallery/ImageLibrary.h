#pragma once
// The image library as the thumbnail maker runs it: started once, with only
// the loaders of the gallery's photo formats reachable.

namespace velto {

// Starts libvips on first call (later calls only answer); false when it
// cannot start, and then no thumbnail is made.
bool StartImageLibrary(const char* programName = "velto");

}  // namespace velto
