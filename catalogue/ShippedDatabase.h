#pragma once
// Puts the shipped empty catalogue in place when the home has none.

#include <string>

namespace velto {

// Copies from to to unless to exists. The copy is written under a
// temporary name and linked into place, so that nobody ever opens a half
// copied database and an existing file is never replaced, even when two
// processes race. Returns false when nothing could be copied.
bool CopyIfMissing(const std::string& from, const std::string& to);

}  // namespace velto
