#include "gallery/FileDeletion.h"

#include <unistd.h>

#include <cerrno>

#include "platform/ErrorText.h"

namespace velto {

namespace {

constexpr int kAccessDenied = 5;

}  // namespace

int DeleteAlbumFile(const std::string& localPath) {
  // unlink removes a link itself, never what it points to, and refuses a
  // folder (EISDIR, access denied), as a file deletion must.
  if (!localPath.empty() && unlink(localPath.c_str()) == 0) return kFileDeleted;
  int err = localPath.empty() ? ENOENT : errno;
  int code = static_cast<int>(ErrnoToSystemError(err));
  return code == 0 ? kAccessDenied : code;
}

}  // namespace velto
