#pragma once
// The system message table: error codes as the Windows system reports them
// (the pages carry these numbers), with errno mapped onto them.

#include <string>

namespace velto {

// ENOENT -> 2, ENOTDIR -> 3, EACCES/EPERM/EISDIR -> 5, EROFS -> 19, EBUSY -> 32, ...
unsigned ErrnoToSystemError(int err);
// The message text for a system error code, or an empty text when unknown.
std::string SystemErrorText(unsigned code);

}  // namespace velto
