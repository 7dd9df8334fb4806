#pragma once
// What a home keeps for the program itself: the catalogue with its journal
// files (and the empty copy the web root ships), the lock, the settings,
// the music list, the guests' sessions with the temporaries their writes
// leave for a moment, and the log folder; and the thumbnail folder and its
// sub-folders as folders, whose listings would be a list of every photo
// thumbnailed (their files keep their own addresses). None of it is served to anyone, by any
// address: it is judged where it really is, every link followed, and a
// file with several names also by its identity.

#include <cstdint>
#include <string>

#include "platform/File.h"

namespace velto {

// The signed-in guests of a home, kept (hashed) between runs
// (access/GuestSessions.h).
inline constexpr const char* kGuestSessionsFile = "guests.dat";

class CHomeFiles {
 public:
  CHomeFiles() = default;
  // The folders are resolved once, here; one that does not exist yet is
  // taken as written.
  CHomeFiles(const std::string& home, const std::string& webRoot, const std::string& thumbnails);

  // An open file, by CFile::RealPath: the kept descriptor of a static
  // answer is judged with string comparisons alone.
  bool HoldsOpenFile(const CFile& file) const;
  // What path names, every link followed. False when it names nothing.
  bool Holds(const std::string& path) const;

 private:
  bool HoldsRealPath(const std::string& realPath, bool folder) const;
  // True when device and inode are those of one of the own files, under
  // whichever name the request reached them.
  bool IsOwnFileIdentity(std::uint64_t device, std::uint64_t inode) const;

  std::string m_home;
  std::string m_webRoot;
  std::string m_thumbnails;
  std::string m_log;
};

}  // namespace velto
