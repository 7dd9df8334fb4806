#pragma once
// The system message table: error codes as the Windows system reports them
// (the pages carry these numbers), with errno mapped onto them.

#include <string>

namespace velto {

// ENOENT -> 2, ENOTDIR -> 3, EACCES/EPERM/EISDIR -> 5, EROFS -> 19,
// EBUSY/ETXTBSY -> 32, ...; 0 stays 0; an errno without a code of its own
// gives 1359 ("An internal error occurred."), never success.
unsigned ErrnoToSystemError(int err);
// The message text for a system error code (at most 250 characters, no line
// break); a code without a message is written in lower-case hexadecimal.
std::string SystemErrorText(unsigned code);
// The HTTP status that answers a file that could not be opened or read:
// ENOENT/ENOTDIR/ELOOP 404, EACCES/EPERM/EISDIR 403, EMFILE/ENFILE/ENOMEM/
// EAGAIN 503 (the server is short of something for now), any other 500.
int ErrnoToHttpStatus(int err);

}  // namespace velto
