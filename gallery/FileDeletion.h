#pragma once
// Deleting one album file for the viewer pages' delete command.

#include <string>

namespace velto {

// A deletion's outcome is a number because the viewer pages carry it in
// their addresses ("err=", "desc="): kFileDeleted, or the system error code
// of the failure (2 for a missing file, 5 for a folder), never 0, which
// means that no deletion was asked for.
inline constexpr int kFileDeleted = 1;

int DeleteAlbumFile(const std::string& localPath);

}  // namespace velto
