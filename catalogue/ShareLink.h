#pragma once
// One share link as the catalogue keeps it: a random token that opens one
// album, or one folder in it, to whoever holds it, until it expires or is
// revoked.

#include <ctime>
#include <string>

namespace velto {

struct ShareLinkRow {
  long long id = 0;
  std::string token;         // 32 hexadecimal digits, the address's last step
  std::string label;         // whom it is for ("Grandma")
  std::string album;         // the album's id
  std::string path;          // the folder inside the album, "" for all of it
  std::time_t expiry = 0;    // 0: never
  std::string passwordHash;  // Argon2id; "" when none is asked
  bool mayDownload = true;   // originals and ZIPs
  bool mayAdd = false;       // guests may add photos
  std::time_t created = 0;
  std::time_t lastUsed = 0;  // 0: never opened
  bool revoked = false;
  long long addedBytes = 0;  // what its guests have added so far

  // Not revoked and not past its expiry.
  bool LiveAt(std::time_t now) const { return !revoked && (expiry == 0 || now < expiry); }
};

}  // namespace velto
