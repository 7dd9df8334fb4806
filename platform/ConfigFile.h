#pragma once
// The settings file in INI form. Every read sees the latest write made on
// any thread; a write replaces the file atomically and durably, so readers
// never see a torn, empty or missing file.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <shared_mutex>
#include <string>
#include <sys/types.h>

namespace velto {

class CConfigFile {
 public:
  virtual ~CConfigFile() = default;

  void SetPath(const std::string& path);
  const std::string& Path() const { return m_strIniPath; }

  // Leading decimal digits of the value; the default when the file, section or
  // key is missing; 0 when the value does not start with a digit.
  std::uint32_t GetInt(const std::string& section, const std::string& key, std::uint32_t def) const;
  bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);
  // The stored text (or the default), at most 254 characters.
  std::string GetString(const std::string& section, const std::string& key, const std::string& def);
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);

  std::atomic<int> m_nLastLength{0};  // characters returned by the last GetString

 private:
  // What identifies one version of the file on disk.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  // The file's current text; null when it is missing or unreadable.
  std::shared_ptr<const std::string> CurrentText() const;
  void Remember(const Stamp& stamp, std::shared_ptr<const std::string> text) const;

  std::string m_strIniPath;

  // A copy of the file, reused while the file on disk is unchanged.
  mutable std::shared_mutex m_csCache;
  mutable bool m_bCacheValid = false;
  mutable Stamp m_cachedStamp;
  mutable std::shared_ptr<const std::string> m_pCachedText;
};

}  // namespace velto
