#pragma once
// What the web share dialog does: the address to give to friends, the
// "WebShare" switch and the guest password, written only when the dialog
// closes with OK. velto-server's "share" commands use it too.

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
  // The phone's address: Url() + "/view/".
  std::string ViewUrl() const;

  // Whether a guest password was set when the dialog opened.
  bool PasswordRequiredAtOpen() const;
  // Stores the Argon2id hash of password, never the password; the guests'
  // sessions end with it, as each was opened under the old hash. False
  // with a message for the user when it is empty or cannot be stored.
  bool SetPassword(const std::string& password, std::string& message);
  // No password any more; false when the settings cannot be written.
  bool ClearPassword();

 private:
  CConfigFile& m_config;
  std::string m_strHostAddress;
  int m_nPort;
};

}  // namespace velto
