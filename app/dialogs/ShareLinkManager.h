#pragma once
// What the share links table does, without a toolkit: a new link for one
// folder of an album, with its label, expiry, password and what its holder
// may do; the links as rows of text; a revoke. velto-server's "share link"
// commands use it too. Refused input leaves the catalogue as it was.

#include <ctime>
#include <string>
#include <vector>

#include "catalogue/ShareLink.h"

namespace velto {

class CCatalog;

// What the "New" form holds.
struct NewShareLink {
  std::string folder;    // "Album" or "Album/sub folder"
  std::string label;     // "" becomes "Guest"
  std::string expires;   // "", "1d", "7d", "2w", "1m" or "YYYY-MM-DD"
  std::string password;  // "" for none
  bool mayAdd = false;
  bool mayDownload = true;
};

class CShareLinkManager {
 public:
  CShareLinkManager(CCatalog& catalog, std::string hostAddress, int port);

  // The moment a link made now with this expiry text ends: 0 for none; a
  // date ends at the local midnight that closes it. False with a message
  // when the text is none of these or lies in the past.
  static bool ParseExpiry(const std::string& text, std::time_t now, std::time_t& expiry, std::string& message);

  // Stores a new link; false with the message for the user when refused.
  bool Add(const NewShareLink& form, std::time_t now, ShareLinkRow& made, std::string& message);
  // Every link, revoked ones too; empty when none or on an error (message).
  std::vector<ShareLinkRow> List(std::string& message);
  // By its number or its token; false with a message when none has it.
  bool Revoke(const std::string& idOrToken, std::string& message);

  // "http://ADDRESS:PORT/s/TOKEN".
  std::string Address(const ShareLinkRow& link) const;
  // The folder as the form names it ("Trip/day one"), or "(album gone)".
  std::string FolderText(const ShareLinkRow& link);
  // "never", "2027-01-11 14:00", "expired", "revoked".
  static std::string ExpiryText(const ShareLinkRow& link, std::time_t now);
  static std::string LastUsedText(const ShareLinkRow& link);

 private:
  CCatalog& m_catalog;
  std::string m_strHostAddress;
  int m_nPort;
};

}  // namespace velto
