#pragma once
// One folder made on first use (never its parents).

#include <string>

namespace velto {

// 1 when the folder exists or was created, 0 otherwise.
int EnsureFolder(const std::string& path);

}  // namespace velto
