#pragma once
// The cache's files are put together under a temporary name beside their
// target and renamed into place, so a half-written file is never taken for
// a finished one. The temporary's name is the target's, a dot, six letters
// or digits that make it unique, and ".part" ("..._1.jpg.Ab12Cd.part"):
// the one form every writer of the cache uses and the sweep looks for.

#include <string>
#include <string_view>

namespace velto {

// Creates a new, empty temporary of the target; false when none could be.
bool ReserveCacheTemporary(const std::string& targetPath, std::string& temporary);

// The target's name within a temporary's; empty when name is of no
// temporary of that form.
std::string_view TargetOfCacheTemporary(std::string_view name);

// Renames a written temporary to its target, unless a target is there
// already: another maker's of the same photo, which stays. False, with the
// temporary still there, when it was not moved.
bool MoveCacheTemporaryIntoPlace(const std::string& temporary, const std::string& targetPath);

// The bytes written whole under a temporary, then moved into place; the
// temporary is gone either way. True when the target is there now, with
// these bytes or another maker's.
bool WriteCacheFile(const std::string& targetPath, std::string_view bytes);

}  // namespace velto
