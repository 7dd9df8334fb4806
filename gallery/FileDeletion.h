#pragma once
// Deleting one album file for the viewer pages' delete command.

#include <string>

namespace velto {

// 1 when the file at exactly this path is gone; otherwise the system error
// code of the failure (2 for a missing file, 5 for a folder), never 0.
int DeleteAlbumFile(const std::string& localPath);

}  // namespace velto
