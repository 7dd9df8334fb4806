#pragma once
// The one rule every walk down a tree of album folders keeps: a link to a
// folder is followed, as the listing follows it (an album may link to
// folders elsewhere); a folder already entered in the same walk, by any
// path, is not entered again, so links back up a tree cost one look each;
// a chain of distinct folders ends at kDeepestFolder; and once the stop
// flag is set nothing more is entered.
//
//   CFolderWalk walk(&stopping);
//   void Visit(const std::string& folder, int depth) {
//     if (!walk.Enter(folder, depth)) return;
//     ... read folder, Visit(sub-folder, depth + 1) ...
//   }
//
// A walk kept across several looks (a tree watched for changes) lets go of
// the folders it drops with Leave, so they may be entered again.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace velto {

class CFolderWalk {
 public:
  // Deep enough for any real album; a root is at depth 0.
  static constexpr int kDeepestFolder = 64;

  explicit CFolderWalk(const std::atomic<bool>* stop = nullptr) : m_pStop(stop) {}

  // True when folder is to be read now: the walk goes on, the depth is
  // within bounds, folder is one (a link judged by its target) and no
  // other path of this walk has entered it. A path entered before whose
  // folder has gone or moved away gives its place up.
  bool Enter(const std::string& folder, int depth);
  // The folder entered as path is no longer part of the walk.
  void Leave(const std::string& path);
  bool Stopped() const { return m_pStop != nullptr && m_pStop->load(); }
  std::size_t Count() const { return m_byPath.size(); }

 private:
  using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

  const std::atomic<bool>* m_pStop;
  std::map<FolderId, std::string> m_byId;
  std::unordered_map<std::string, FolderId> m_byPath;
};

}  // namespace velto
