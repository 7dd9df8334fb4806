#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/InotifyNotes.h"

namespace velto {

namespace {

// A photo counts once it is closed after writing, not at every write;
// a touch (new times) gives it a new thumbnail name.
constexpr std::uint32_t kWatchedChanges = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

CFolderWatch::CFolderWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

CFolderWatch::~CFolderWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

WatchResult CFolderWatch::Add(const std::string& folder) {
  if (m_fd < 0) return WatchResult::Failed;
  const int wd = inotify_add_watch(m_fd, folder.c_str(), kWatchedChanges);
  if (wd < 0) return errno == ENOSPC ? WatchResult::NoMoreWatches : WatchResult::Failed;
  // The same folder under another name gives the same watch: the last name wins.
  auto known = m_byWd.find(wd);
  if (known != m_byWd.end()) m_byPath.erase(known->second);
  m_byWd[wd] = folder;
  m_byPath[folder] = wd;
  return WatchResult::Added;
}

void CFolderWatch::Remove(const std::string& folder) {
  auto found = m_byPath.find(folder);
  if (found == m_byPath.end()) return;
  inotify_rm_watch(m_fd, found->second);
  Forget(found->second);
}

void CFolderWatch::Forget(int wd) {
  auto found = m_byWd.find(wd);
  if (found == m_byWd.end()) return;
  m_byPath.erase(found->second);
  m_byWd.erase(found);
}

FolderChanges CFolderWatch::Read() {
  FolderChanges changes;
  if (m_fd < 0) return changes;
  DrainInotifyNotes(m_fd, [&](const inotify_event& event, std::string_view) {
    if (event.mask & IN_Q_OVERFLOW) {
      changes.overflowed = true;
      return;
    }
    auto found = m_byWd.find(event.wd);
    if (found == m_byWd.end()) return;
    changes.folders.push_back(found->second);
    // Gone or elsewhere: its old name would mislead. The folder above it
    // sees the change as well.
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
      if (!(event.mask & IN_IGNORED)) inotify_rm_watch(m_fd, event.wd);
      Forget(event.wd);
    }
  });
  std::sort(changes.folders.begin(), changes.folders.end());
  changes.folders.erase(std::unique(changes.folders.begin(), changes.folders.end()), changes.folders.end());
  return changes;
}

}  // namespace velto
