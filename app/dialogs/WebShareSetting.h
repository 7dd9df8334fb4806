#pragma once
// What the web share dialog does: the address to give to friends and the
// "WebShare" switch, written only when the dialog closes with OK.

#include <string>

namespace velto {

class CConfigFile;

class CWebShareSetting {
 public:
  CWebShareSetting(CConfigFile& config, std::string hostAddress, int port);
  virtual ~CWebShareSetting() = default;

  // "http://" + host address + ":" + port, no trailing slash.
  std::string Url() const;
  // Whether sharing was on when the dialog opened.
  bool SharedAtOpen() const;
  // OK: stores the check box's state. Cancel stores nothing.
  void Accept(bool shared);

 private:
  CConfigFile& m_config;
  std::string m_strHostAddress;
  int m_nPort;
};

}  // namespace velto
