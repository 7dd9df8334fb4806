#pragma once
// The image library as the thumbnail maker runs it: started once, with only
// the loaders of the gallery's photo formats reachable.

#include <mutex>

namespace velto {

// Starts libvips on first call (later calls only answer); false when it
// cannot start, and then no thumbnail is made.
bool StartImageLibrary(const char* programName = "velto");
// Shuts libvips down for good: it cannot be started again in this process,
// and from now on StartImageLibrary answers false, so nothing made later
// (by a second application object in a test) reaches a library that is gone.
void StopImageLibrary();

// Held while a scaling step is built and while a pipeline holding one is
// released: each step compiles vector programs of its own, and the code
// memory they share is one list that the vector compiler changes without a
// lock when a program is built or freed.
std::mutex& VectorCodeLock();

}  // namespace velto
