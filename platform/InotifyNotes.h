#pragma once
// The notes queued on a non-blocking inotify descriptor, each handed to a
// callback with the name it carries (empty for the watched folder itself).

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace velto {

// Reads until the queue is empty, without waiting. False when it could not
// be read (anything but empty), so the caller can no longer trust it.
template <typename Each>
bool DrainInotifyNotes(int fd, Each each) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 || errno == EAGAIN;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event note;
      std::memcpy(&note, buffer + at, sizeof note);
      const char* name = buffer + at + sizeof note;
      at += static_cast<ssize_t>(sizeof note + note.len);
      each(note, note.len > 0 ? std::string_view(name) : std::string_view());
    }
  }
}

}  // namespace velto
