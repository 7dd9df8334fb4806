#pragma once
// One folder made on first use (never its parents).

#include <string>

namespace velto {

// True when the folder exists or was created.
bool EnsureFolder(const std::string& path);

}  // namespace velto
