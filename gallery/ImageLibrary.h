#pragma once
// The image library as the thumbnail maker runs it: started once, with only
// the loaders of the gallery's photo formats reachable.

namespace velto {

// Starts libvips on first call (later calls only answer); false when it
// cannot start, and then no thumbnail is made.
bool StartImageLibrary(const char* programName = "velto");
// Shuts libvips down for good: it cannot be started again in this process,
// and from now on StartImageLibrary answers false, so nothing made later
// (by a second application object in a test) reaches a library that is gone.
void StopImageLibrary();

}  // namespace velto
