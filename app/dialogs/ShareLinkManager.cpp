/*
 * Checks and stores share links in the catalogue and turns stored links into the texts a table
 * shows. Add runs its checks, from label and expiry to folder, password hash and token, before its
 * single catalogue write, so an early return leaves nothing to undo. List, Revoke and FolderText
 * read the catalogue when called; nothing is cached. A link names its album by TagAlbumKey, which
 * Add stores and FolderText compares, so both must use the same key.
 */
#include "app/dialogs/ShareLinkManager.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/Catalog.h"
#include "gallery/access/GuestPassword.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/finding/TagPlace.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

constexpr std::size_t kMaxLabel = 40;
constexpr long kDay = 24 * 60 * 60;

std::string TimeText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// A label becomes a folder's name for what its guests add, so it may hold
// no separator and no control character.
bool LabelIsFit(const std::string& label) {
  // The size counts bytes, so a label of two-byte UTF-8 letters is full after 20. Without the
  // cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would pass for
  // control characters.
  return !label.empty() && label.size() <= kMaxLabel && label.front() != '.' && label.front() != ' ' &&
         std::none_of(label.begin(), label.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Every step of a folder inside an album is a plain name: no "..", no
// hidden folder, nothing empty.
bool StepsArePlain(const std::string& path) {
  std::size_t at = 0;
  // The test is <= so that an ending slash yields one last empty step: "a/" gives "a", then "" at
  // position 2, and is refused. An empty path is refused too, so Add calls this for a non-empty
  // one.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(at, end - at);
    if (step.empty() || step.front() == '.') return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

CShareLinkManager::CShareLinkManager(CCatalog& catalog, std::string hostAddress, int port)
    : m_catalog(catalog), m_strHostAddress(std::move(hostAddress)), m_nPort(port) {}

bool CShareLinkManager::ParseExpiry(const std::string& text, std::time_t now, std::time_t& expiry,
                                    std::string& message) {
  expiry = 0;
  if (text.empty()) return true;
  // Set before any parsing so that a refusal below carries it. A true return may leave it filled,
  // so message counts after false alone.
  message = "Please give the expiry as 1d, 7d, 2w, 1m or a date such as 2027-12-31.";
  unsigned count = 0;
  char unit = 0;
  char extra = 0;
  // Two conversions mean a number and a unit with nothing behind: "7d" gives 2, "7dx" gives 3. The
  // date 2027-12-31 also gives 3 (202, 7 and -) and so goes on to the date branch.
  if (std::sscanf(text.c_str(), "%3u%c%c", &count, &unit, &extra) == 2 && count > 0 &&
      (unit == 'd' || unit == 'w' || unit == 'm')) {
    const long days = unit == 'd' ? 1 : unit == 'w' ? 7 : 30;
    // A month counts as 30 days, so 122m is exactly 3660 and passes, while 123m is 3690 and fails.
    if (count * days > 3660) return false;
    expiry = now + static_cast<std::time_t>(count) * days * kDay;
    return true;
  }
  int year = 0, month = 0, day = 0;
  // The length rules out 2027-1-5; the extra character catches 2027-1-31x, which is ten long but
  // gives 4 conversions.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &extra) != 3) return false;
  // mktime moves 2027-02-30 to March; such a date is no date.
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  date.tm_isdst = -1;
  if (std::mktime(&date) == -1 || date.tm_mday != day || date.tm_mon != month - 1) return false;
  // The link holds through the whole day.
  std::tm after{};
  after.tm_year = year - 1900;
  after.tm_mon = month - 1;
  // mktime carries day 32 of December over, so 2027-12-31 ends at 2028-01-01 00:00, which is also
  // what ExpiryText shows. Today's date is still accepted, as its end lies ahead of now.
  after.tm_mday = day + 1;
  after.tm_isdst = -1;
  const std::time_t end = std::mktime(&after);
  if (end <= now) {
    message = "That date has passed.";
    return false;
  }
  expiry = end;
  return true;
}

bool CShareLinkManager::Add(const NewShareLink& form, std::time_t now, ShareLinkRow& made, std::string& message) {
  ShareLinkRow link;
  link.label = form.label.empty() ? "Guest" : form.label;
  if (!LabelIsFit(link.label)) {
    message = "Please give a label of at most 40 characters without / or \\.";
    return false;
  }
  if (!ParseExpiry(form.expires, now, link.expiry, message)) return false;

  std::string folder = form.folder;
  while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  // "Trip/day one" splits into the alias "Trip" and the path "day one"; "Trip" alone leaves the
  // path empty, which stands for the album's own folder.
  const std::string alias = folder.substr(0, folder.find('/'));
  link.path = alias.size() < folder.size() ? folder.substr(alias.size() + 1) : "";
  std::vector<FolderRecord> albums;
  std::string error;
  m_catalog.ListAlbums(albums, error);
  const FolderRecord* album = nullptr;
  for (const FolderRecord& row : albums)
    if (!alias.empty() && alias == row.f_alias) album = &row;
  if (album == nullptr) {
    message = "There is no album named \"" + alias + "\".";
    return false;
  }
  if (!link.path.empty() && !StepsArePlain(link.path)) {
    message = "Please name a folder inside the album, without . or .. steps.";
    return false;
  }
  const std::string local = link.path.empty() ? std::string(album->f_directory)
                                              : JoinPath(album->f_directory, link.path);
  if (!GetFileInfo(local).IsDirectory()) {
    message = "There is no folder \"" + folder + "\" in that album.";
    return false;
  }
  link.album = TagAlbumKey(*album);
  // An empty password skips the hashing and leaves passwordHash empty, which the table shows as no
  // password.
  if (!form.password.empty() && !HashGuestPassword(form.password, link.passwordHash)) {
    message = "The password could not be stored.";
    return false;
  }
  link.token = NewShareLinkToken();
  if (link.token.empty()) {
    message = "No random number could be had for the link.";
    return false;
  }
  link.mayAdd = form.mayAdd;
  link.mayDownload = form.mayDownload;
  link.created = now;
  if (m_catalog.AddShareLink(link, error) != kCatalogOk) {
    message = error;
    return false;
  }
  made = link;
  return true;
}

std::vector<ShareLinkRow> CShareLinkManager::List(std::string& message) {
  std::vector<ShareLinkRow> links;
  if (m_catalog.ListShareLinks(links, message) == kDatabaseError) links.clear();
  return links;
}

// The list is read once, before the loop, and the first link whose number or token equals the text
// is revoked. If none matches, an error left by that read is reported rather than the claim that
// there is no such link.
bool CShareLinkManager::Revoke(const std::string& idOrToken, std::string& message) {
  std::string error;
  for (const ShareLinkRow& link : List(error)) {
    if (std::to_string(link.id) != idOrToken && link.token != idOrToken) continue;
    if (m_catalog.RevokeShareLink(link.id, error) != kCatalogOk) {
      message = error;
      return false;
    }
    return true;
  }
  message = error.empty() ? "There is no share link \"" + idOrToken + "\"." : error;
  return false;
}

std::string CShareLinkManager::Address(const ShareLinkRow& link) const {
  return "http://" + m_strHostAddress + ":" + std::to_string(m_nPort) + kShareLinkPrefix + link.token;
}

std::string CShareLinkManager::FolderText(const ShareLinkRow& link) {
  std::vector<FolderRecord> albums;
  std::string error;
  m_catalog.ListAlbums(albums, error);
  for (const FolderRecord& row : albums)
    if (TagAlbumKey(row) == link.album) return std::string(row.f_alias) + (link.path.empty() ? "" : "/" + link.path);
  return "(album gone)";
}

std::string CShareLinkManager::ExpiryText(const ShareLinkRow& link, std::time_t now) {
  // Tested first, so a link both revoked and past its expiry reads as revoked.
  if (link.revoked) return "revoked";
  if (!link.LiveAt(now)) return "expired";
  return link.expiry == 0 ? "never" : TimeText(link.expiry);
}

std::string CShareLinkManager::LastUsedText(const ShareLinkRow& link) {
  return link.lastUsed == 0 ? "never" : TimeText(link.lastUsed);
}

}  // namespace velto
