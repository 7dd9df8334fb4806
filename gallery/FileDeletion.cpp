#include "gallery/FileDeletion.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ErrorText.h"

namespace velto {

namespace {

constexpr unsigned kAccessDenied = 5;

}  // namespace

int FileDeletion::PageCode() const {
  if (Deleted()) return kFileDeleted;
  const unsigned code = ErrnoToSystemError(error);
  return static_cast<int>(code == 0 ? kAccessDenied : code);
}

std::string FileDeletion::Reason() const {
  if (Deleted()) return {};
  // A folder named as a photo is no file to delete; the system's words for
  // it ("Is a directory") would puzzle a person looking at a picture.
  if (error == EISDIR) return "It is a folder, not a file";
  // strerrordesc_np shares no buffer between threads, unlike strerror.
  if (const char* text = strerrordesc_np(error)) return text;
  return "Error " + std::to_string(error);
}

FileDeletion DeleteAlbumFile(const std::string& localPath) {
  if (localPath.empty()) return {ENOENT};
  if (unlink(localPath.c_str()) == 0) return {};
  return {errno};
}

}  // namespace velto
