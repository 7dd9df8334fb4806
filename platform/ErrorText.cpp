#include "platform/ErrorText.h"

#include <cerrno>
#include <cstdio>

namespace velto {

namespace {

struct SystemMessage {
  unsigned code;
  const char* text;
};

// The codes a failed deletion or file access can give, by their Windows numbers.
constexpr SystemMessage kMessages[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {8, "Not enough memory resources are available to process this command."},
    {17, "The system cannot move the file to a different disk drive."},
    {19, "The media is write protected."},
    {32, "The process cannot access the file because it is being used by another process."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {145, "The directory is not empty."},
    {206, "The filename or extension is too long."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1359, "An internal error occurred."},
    {1921, "The name of the file cannot be resolved by the system."},
};

struct ErrnoCode {
  int err;
  unsigned code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {0, 0},
    {ENOENT, 2},
    {ENOTDIR, 3},
    {EMFILE, 4},
    {ENFILE, 4},
    {EACCES, 5},
    {EPERM, 5},
    {EISDIR, 5},
    {ENOMEM, 8},
    {EXDEV, 17},
    {EROFS, 19},
    {EBUSY, 32},
    {ETXTBSY, 32},
    {EINVAL, 87},
    {ENOSPC, 112},
    {EDQUOT, 112},
    {ENOTEMPTY, 145},
    {ENAMETOOLONG, 206},
    {EIO, 1117},
    {ELOOP, 1921},
};

// Any other failure still reads as a failure, never as success.
constexpr unsigned kInternalError = 1359;

struct ErrnoStatus {
  int err;
  int status;
};

// A file the request names wrongly is the client's fault (4xx); a server
// short of descriptors or memory may serve it later (503).
constexpr ErrnoStatus kErrnoStatuses[] = {
    {ENOENT, 404}, {ENOTDIR, 404}, {ELOOP, 404}, {ENAMETOOLONG, 404},
    {EACCES, 403}, {EPERM, 403},   {EISDIR, 403},
    {EMFILE, 503}, {ENFILE, 503},  {ENOMEM, 503}, {EAGAIN, 503},
};

constexpr int kServerFault = 500;

}  // namespace

unsigned ErrnoToSystemError(int err) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.err == err) return entry.code;
  }
  return kInternalError;
}

int ErrnoToHttpStatus(int err) {
  for (const ErrnoStatus& entry : kErrnoStatuses) {
    if (entry.err == err) return entry.status;
  }
  return kServerFault;
}

std::string SystemErrorText(unsigned code) {
  unsigned facility = (code >> 16) & 0x1FFF;
  if (facility == 7 || facility == 8) code &= 0xFFFF;  // a status code of the system's error facility
  for (const SystemMessage& message : kMessages) {
    if (message.code == code) return message.text;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", code);
  return hex;
}

}  // namespace velto
