#pragma once
// Folders watched for changes to their entries (inotify): one watch a
// folder, not its sub-folders, so a tree is watched folder by folder.
//
//   CFolderWatch watch;
//   watch.Add("/photos/2024");
//   poll({watch.Fd(), POLLIN}) ... then
//   FolderChanges changes = watch.Read();   // "/photos/2024" when a photo came
//
// The system gives each user a number of watches; past it Add says so, and
// the caller must look at those folders itself now and then. So must it
// for every folder when the system dropped changes (overflowed).

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

enum class WatchResult {
  Added,          // or watched already
  NoMoreWatches,  // the user's watches ran out
  Failed,         // no such folder, no permission, or no watch at all
};

struct FolderChanges {
  std::vector<std::string> folders;  // whose entries changed, each once
  bool overflowed = false;           // changes were lost: every folder may have changed
};

class CFolderWatch {
 public:
  CFolderWatch();
  ~CFolderWatch();
  CFolderWatch(const CFolderWatch&) = delete;
  CFolderWatch& operator=(const CFolderWatch&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // Readable when changes wait; for poll() beside other descriptors.
  int Fd() const { return m_fd; }
  WatchResult Add(const std::string& folder);
  void Remove(const std::string& folder);
  bool Watches(const std::string& folder) const { return m_byPath.count(folder) != 0; }
  std::size_t Count() const { return m_byPath.size(); }
  // Every change that waits, without waiting. A folder that is removed or
  // moved away is reported itself and no longer watched.
  FolderChanges Read();

 private:
  void Forget(int wd);

  int m_fd = -1;
  std::unordered_map<int, std::string> m_byWd;
  std::unordered_map<std::string, int> m_byPath;
};

}  // namespace velto
