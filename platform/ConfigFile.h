#pragma once
// The settings file in INI form. Every read sees the latest write made on
// any thread; a write replaces the file atomically and durably, so readers
// never see a torn, empty or missing file.

#include <cstdint>
#include <string>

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
  std::string GetString(const std::string& section, const std::string& key, const std::string& def);
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);

  int m_nLastLength = 0;

 private:
  std::string m_strIniPath;
};

}  // namespace velto
