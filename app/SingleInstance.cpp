/*
 * Takes the lock without waiting and keeps it by leaving the descriptor open, with m_fd as the
 * only state; Release() may run repeatedly and leaves the file in place.
 */
#include "app/SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/FullPath.h"

namespace velto {

CSingleInstance::~CSingleInstance() { Release(); }

CSingleInstance::Result CSingleInstance::Acquire(const std::string& home) {
  // A second flock through a new descriptor would conflict with our own lock and report Taken.
  if (m_fd >= 0) return Result::Held;
  // O_CLOEXEC: a child program must not inherit, and so prolong, the lock.
  int fd = open(JoinPath(home, "velto.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Result::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool taken = errno == EWOULDBLOCK;
    close(fd);
    return taken ? Result::Taken : Result::Failed;
  }
  m_fd = fd;
  return Result::Held;
}

void CSingleInstance::Release() {
  if (m_fd < 0) return;
  flock(m_fd, LOCK_UN);
  close(m_fd);
  m_fd = -1;
}

}  // namespace velto
