#include "platform/ConfigFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace velto {

namespace {

constexpr std::size_t kMaxStringLength = 254;
constexpr std::int64_t kNsPerSecond = 1000000000;

// A file changed within the last second may change again without its size or
// time stamp showing it (file times tick coarsely), so it is not cached yet.
constexpr std::int64_t kSettleNs = kNsPerSecond;

std::int64_t Ns(const struct timespec& time) { return time.tv_sec * kNsPerSecond + time.tv_nsec; }

std::int64_t NowNs() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

// Writers within this process take turns, so that two read-modify-write
// cycles never lose each other's keys.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void CConfigFile::SetPath(const std::string& path) {
  std::unique_lock lock(m_csCache);
  m_strIniPath = path;
  m_bCacheValid = false;
  m_pCachedText.reset();
}

std::shared_ptr<const std::string> CConfigFile::CurrentText() const {
  // The stamp is taken before the read: should the file change in between,
  // the stamp no longer matches at the next read and the copy is renewed.
  struct stat st {};
  if (m_strIniPath.empty() || stat(m_strIniPath.c_str(), &st) != 0) return nullptr;
  Stamp stamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
  {
    std::shared_lock lock(m_csCache);
    if (m_bCacheValid && m_cachedStamp == stamp) return m_pCachedText;
  }
  std::string content;
  if (!ReadWholeFile(m_strIniPath, content)) return nullptr;
  auto text = std::make_shared<const std::string>(std::move(content));
  Remember(stamp, text);
  return text;
}

void CConfigFile::Remember(const Stamp& stamp, std::shared_ptr<const std::string> text) const {
  bool settled = NowNs() - stamp.mtimeNs >= kSettleNs;
  std::unique_lock lock(m_csCache);
  m_bCacheValid = settled;
  m_cachedStamp = stamp;
  m_pCachedText = settled ? std::move(text) : nullptr;
}

std::uint32_t CConfigFile::GetInt(const std::string& section, const std::string& key, std::uint32_t def) const {
  std::shared_ptr<const std::string> text = CurrentText();
  if (!text) return def;
  std::optional<std::string> value = ProfileValue(*text, section, key);
  if (!value) return def;
  std::uint32_t number = 0;  // a minus sign or any other first character gives 0
  for (char c : *value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

std::string CConfigFile::GetString(const std::string& section, const std::string& key, const std::string& def) {
  std::shared_ptr<const std::string> text = CurrentText();
  std::optional<std::string> value = text ? ProfileValue(*text, section, key) : std::nullopt;
  std::string result = value ? *value : def;
  if (result.size() > kMaxStringLength) result.resize(kMaxStringLength);
  m_nLastLength = static_cast<int>(result.size());
  return result;
}

bool CConfigFile::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool CConfigFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (m_strIniPath.empty() || !IsValidProfileEntry(section, key, value)) return false;
  std::lock_guard writing(WriteLock());
  // Always from the disk, not the copy: another program may have changed it.
  std::string text;
  if (!ReadWholeFile(m_strIniPath, text)) {
    if (errno != ENOENT) return false;  // never overwrite a file that could not be read
    text.clear();
  }
  bool written = ReplaceFileAtomically(m_strIniPath, ProfileWithValue(text, section, key, value));
  std::unique_lock lock(m_csCache);
  m_bCacheValid = false;
  m_pCachedText.reset();
  return written;
}

}  // namespace velto
