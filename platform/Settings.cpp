/*
 * Typed access to one section of the settings file, with each key's name, default and reading rule
 * set down here. A switch getter and its setter share one SwitchKey through Read and Write, so
 * both work from the same fallback. Nothing is cached: each getter asks the CConfigFile again, and
 * CSettings holds only a reference to it, so that object must outlive it. Ranges and addresses are
 * checked on reading, not on writing, which also covers values edited into the file by hand.
 */
#include "platform/Settings.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

constexpr const char* kSection = "Options";

// How a stored number reads as a switch. Switches are written as 0 and 1;
// only the web share switch was ever read as "anything but 0", and the
// server has always let other machines in by that rule.
enum class SwitchRule { kOnWhenOne, kOnWhenNotZero };

struct SwitchKey {
  const char* name;
  std::uint32_t fallback;  // when the file, section or key is missing
  SwitchRule rule;
};

constexpr SwitchKey kWebShare{"WebShare", 0, SwitchRule::kOnWhenNotZero};
constexpr SwitchKey kAlbumsOnly{"Album", 0, SwitchRule::kOnWhenOne};
constexpr SwitchKey kShuffle{"Shuffle", 0, SwitchRule::kOnWhenOne};
// The one switch with fallback 1: a missing key reads as on, while a stored number other than 1
// still reads as off.
constexpr SwitchKey kRepeat{"Repeat", 1, SwitchRule::kOnWhenOne};
constexpr SwitchKey kWindow{"Window", 0, SwitchRule::kOnWhenOne};
constexpr SwitchKey kRemoteGps{"RemoteGps", 0, SwitchRule::kOnWhenOne};
constexpr const char* kUpdateUrl = "UpdateUrl";
constexpr const char* kMapUrl = "MapUrl";
constexpr const char* kMapTiles = "MapTiles";
constexpr const char* kGuestPasswordHash = "GuestPasswordHash";
constexpr const char* kGuestSessionDays = "GuestSessionDays";
constexpr std::uint32_t kDefaultSessionDays = 30;
constexpr std::uint32_t kLongestSessionDays = 365;
constexpr const char* kServerPort = "ServerPort";
constexpr const char* kThumbnailCacheLimit = "ThumbnailCacheLimitMB";
constexpr const char* kUploadFileLimit = "UploadFileLimitMB";
constexpr const char* kUploadLinkLimit = "UploadLinkLimitMB";
constexpr std::uint32_t kDefaultUploadFileMB = 200;
constexpr std::uint32_t kDefaultUploadLinkMB = 5120;

// A tile address the map's page may name in its policy: http or https,
// then a host of letters, digits, dots and dashes (a leading "{s}." for a
// server's sub-domains) with a port, then a path.
bool IsTileAddress(std::string_view url) {
  std::size_t at = 0;
  // substr clamps its count, so text shorter than the scheme merely compares unequal.
  if (EqualsNoCase(url.substr(0, 8), "https://")) {
    at = 8;
  } else if (EqualsNoCase(url.substr(0, 7), "http://")) {
    at = 7;
  } else {
    return false;
  }
  // Steps over the four characters of "{s}.", since the host loop below refuses braces; a "{s}"
  // further into the host therefore fails.
  if (url.substr(at).starts_with("{s}.")) at += 4;
  const std::size_t end = url.find('/', at);
  if (end == std::string_view::npos || end == at) return false;
  for (char c : url.substr(at, end - at)) {
    // isalnum is undefined for negative values, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':') return false;
  }
  // The page puts it in an attribute and the policy in a header.
  for (char c : url.substr(end)) {
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
    // characters. Braces pass, so {z}, {x} and {y} survive.
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == 0x7f) return false;
  }
  return true;
}

bool Read(const CConfigFile& file, const SwitchKey& key) {
  std::uint32_t value = file.GetInt(kSection, key.name, key.fallback);
  // A stored 2 turns kWebShare on but leaves a kOnWhenOne switch off.
  return key.rule == SwitchRule::kOnWhenOne ? value == 1 : value != 0;
}

SettingWrite Write(CConfigFile& file, const SwitchKey& key, bool on) {
  const std::uint32_t value = on ? 1 : 0;
  SettingWrite result;
  // Must come before WriteInt, which replaces the number compared here. A missing key counts as
  // its fallback: turning Repeat on when it is absent reports no change, yet the key is still
  // written.
  result.changed = file.GetInt(kSection, key.name, key.fallback) != value;
  result.written = file.WriteInt(kSection, key.name, static_cast<std::int32_t>(value));
  return result;
}

}  // namespace

bool CSettings::WebShare() const { return Read(m_file, kWebShare); }
SettingWrite CSettings::SetWebShare(bool shared) { return Write(m_file, kWebShare, shared); }
bool CSettings::AlbumsOnly() const { return Read(m_file, kAlbumsOnly); }
SettingWrite CSettings::SetAlbumsOnly(bool on) { return Write(m_file, kAlbumsOnly, on); }
bool CSettings::Shuffle() const { return Read(m_file, kShuffle); }
SettingWrite CSettings::SetShuffle(bool on) { return Write(m_file, kShuffle, on); }
bool CSettings::Repeat() const { return Read(m_file, kRepeat); }
SettingWrite CSettings::SetRepeat(bool on) { return Write(m_file, kRepeat, on); }
bool CSettings::WindowMaximized() const { return Read(m_file, kWindow); }
SettingWrite CSettings::SetWindowMaximized(bool on) { return Write(m_file, kWindow, on); }
std::string CSettings::UpdateUrl() const { return m_file.GetString(kSection, kUpdateUrl, ""); }
std::string CSettings::MapUrl() const { return m_file.GetString(kSection, kMapUrl, ""); }
bool CSettings::SetMapUrl(const std::string& url) { return m_file.WriteString(kSection, kMapUrl, url); }
std::string CSettings::MapTiles() const {
  std::string url = m_file.GetString(kSection, kMapTiles, "");
  // A refused address reads as empty, the same as none set.
  return IsTileAddress(url) ? url : std::string();
}
// Stores the text unchecked, so success does not mean MapTiles will return it.
bool CSettings::SetMapTiles(const std::string& url) { return m_file.WriteString(kSection, kMapTiles, url); }
bool CSettings::RemoteSeesPosition() const { return Read(m_file, kRemoteGps); }
SettingWrite CSettings::SetRemoteSeesPosition(bool on) { return Write(m_file, kRemoteGps, on); }
std::string CSettings::GuestPasswordHash() const { return m_file.GetString(kSection, kGuestPasswordHash, ""); }
bool CSettings::SetGuestPasswordHash(const std::string& hash) {
  return m_file.WriteString(kSection, kGuestPasswordHash, hash);
}
int CSettings::GuestSessionDays() const {
  std::uint32_t days = m_file.GetInt(kSection, kGuestSessionDays, kDefaultSessionDays);
  // Out-of-range values are not clamped to the nearest bound: 0 and 366 both give 30.
  return static_cast<int>(days >= 1 && days <= kLongestSessionDays ? days : kDefaultSessionDays);
}

std::int64_t CSettings::UploadFileLimitBytes() const {
  const std::uint32_t megabytes = m_file.GetInt(kSection, kUploadFileLimit, kDefaultUploadFileMB);
  // Widened before multiplying, as 4096 MiB is already 2^32 bytes. A stored 0 means the default,
  // not "no limit": 200 gives 209715200.
  return static_cast<std::int64_t>(megabytes ? megabytes : kDefaultUploadFileMB) * 1024 * 1024;
}

std::int64_t CSettings::UploadLinkLimitBytes() const {
  const std::uint32_t megabytes = m_file.GetInt(kSection, kUploadLinkLimit, kDefaultUploadLinkMB);
  return static_cast<std::int64_t>(megabytes ? megabytes : kDefaultUploadLinkMB) * 1024 * 1024;
}

// The file limit goes first; if that write fails the link limit is not tried, and if the second
// fails the first stays written. A 0 reads back as the default.
bool CSettings::SetUploadLimitsMB(std::uint32_t fileMegabytes, std::uint32_t linkMegabytes) {
  return m_file.WriteInt(kSection, kUploadFileLimit, static_cast<int>(fileMegabytes)) &&
         m_file.WriteInt(kSection, kUploadLinkLimit, static_cast<int>(linkMegabytes));
}

int CSettings::ServerPort() const {
  std::uint32_t port = m_file.GetInt(kSection, kServerPort, 0);
  // A number no port can have reads as 0, like a missing key.
  return port <= 65535 ? static_cast<int>(port) : 0;
}
bool CSettings::SetServerPort(int port) { return m_file.WriteInt(kSection, kServerPort, port); }

std::uint64_t CSettings::ThumbnailCacheLimitBytes() const {
  // The braces widen to 64 bits before the shift, so 4096 gives 4294967296 instead of wrapping to
  // 0, which would read as no cap.
  return std::uint64_t{m_file.GetInt(kSection, kThumbnailCacheLimit, 0)} << 20;
}
bool CSettings::SetThumbnailCacheLimitMB(std::uint32_t megabytes) {
  return m_file.WriteInt(kSection, kThumbnailCacheLimit, static_cast<std::int32_t>(megabytes));
}

}  // namespace velto
