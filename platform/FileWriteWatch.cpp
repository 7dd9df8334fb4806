#include "platform/FileWriteWatch.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/InotifyNotes.h"

namespace velto {

namespace {

// What changes a file's content or which file the name stands for; a
// replacement by rename arrives as a move to the name.
constexpr std::uint32_t kWatchedEvents = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                         IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The watch no longer says anything about the folder's entries.
constexpr std::uint32_t kWatchLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

CFileWriteWatch::CFileWriteWatch(const std::string& folder, std::vector<std::string> names)
    : m_names(std::move(names)) {
  m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd < 0) return;
  if (inotify_add_watch(m_fd, folder.c_str(), kWatchedEvents) < 0) {
    close(m_fd);
    m_fd = -1;
    return;
  }
  m_bWatching.store(true, std::memory_order_release);
}

CFileWriteWatch::~CFileWriteWatch() {
  if (m_fd >= 0) close(m_fd);
}

std::uint64_t CFileWriteWatch::Generation() {
  if (m_fd >= 0 && IsWatching()) {
    int queued = 0;
    // An empty queue may mean that another thread has just taken the notes
    // and not yet counted them; it is waited for then.
    if (ioctl(m_fd, FIONREAD, &queued) != 0 || queued > 0 || m_nDraining.load() > 0) TakeNotes();
  }
  return m_nGeneration.load(std::memory_order_acquire);
}

void CFileWriteWatch::TakeNotes() {
  std::lock_guard lock(m_csDrain);
  m_nDraining.fetch_add(1);
  bool changed = false;
  bool lost = false;
  // A queue that cannot be read any more can no longer be trusted.
  const bool read = DrainInotifyNotes(m_fd, [&](const inotify_event& note, std::string_view name) {
    if (note.mask & kWatchLost) {
      lost = true;
      return;
    }
    // Notes were dropped: any of them may have named a watched file.
    if (note.mask & IN_Q_OVERFLOW) changed = true;
    if (!name.empty() && std::find(m_names.begin(), m_names.end(), name) != m_names.end()) changed = true;
  });
  if (!read) lost = true;
  if (changed || lost) m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
  if (lost) m_bWatching.store(false, std::memory_order_release);
  m_nDraining.fetch_sub(1);
}

}  // namespace velto
