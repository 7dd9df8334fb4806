#pragma once
// Deleting one album file for the viewer pages' delete command.

#include <string>

namespace velto {

// What the classic viewer pages carry in their addresses ("err=", "desc=")
// for a file that was deleted; a failure carries its system error code, and
// 0 means that no deletion was asked for.
inline constexpr int kFileDeleted = 1;

// What deleting one album file came to.
struct FileDeletion {
  int error = 0;  // the errno of the failure; 0 when the file is gone

  bool Deleted() const { return error == 0; }
  // The number the classic pages carry: kFileDeleted, or the system error
  // code of the failure (2 for a missing file, 5 for a folder), never 0.
  int PageCode() const;
  // Why it failed, in words ("No such file or directory"); empty when it
  // did not.
  std::string Reason() const;
};

// unlink removes a link itself, never what it points to, and refuses a
// folder, as a file deletion must.
FileDeletion DeleteAlbumFile(const std::string& localPath);

}  // namespace velto
