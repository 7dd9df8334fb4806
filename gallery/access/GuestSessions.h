#pragma once
// Signed-in guests of a shared gallery. A session is a random 128-bit
// token in the guest's cookie; the server keeps only a hash of it, so the
// stored file lets nobody sign in. Sessions outlive a restart, end at their
// expiry, and all end together when the guest password changes. Safe to
// use from several threads.

#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gallery/HomeFiles.h"

namespace velto {

class CGuestSessions {
 public:
  // storePath: the file that keeps the sessions between runs; "" keeps
  // them in memory only.
  explicit CGuestSessions(std::string storePath);

  // A new session for a guest who gave the password of passwordHash; its
  // token (32 hexadecimal digits) for the cookie, or "" when no random
  // number could be had.
  std::string Open(const std::string& passwordHash, std::time_t now, long lifetimeSeconds);
  // Whether the cookie's token names a session that has not expired and was
  // opened under the current password.
  bool IsValid(const std::string& token, const std::string& passwordHash, std::time_t now);
  // Ends every session, as when sharing is locked with a new password.
  void CloseAll();

 private:
  struct Session {
    std::time_t expiry = 0;
    std::string passwordStamp;
  };
  void Load();
  // Writes the live sessions; the caller holds m_cs.
  void Save(std::time_t now);

  const std::string m_strStorePath;
  std::mutex m_cs;
  std::unordered_map<std::string, Session> m_sessions;  // by the token's hash
};

}  // namespace velto
