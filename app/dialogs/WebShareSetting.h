#pragma once
// What the web share dialog does: the address to give to friends, the
// "WebShare" switch, the guest password and who sees where photos were
// taken, written only when the dialog closes with OK. velto-server's
// "share" commands use it too.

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

  // The map address a photo's position opens ("" for none) and whether
  // other machines see positions, as they were when the dialog opened.
  std::string MapUrlAtOpen() const;
  bool RemoteSeesPositionAtOpen() const;
  // Stores both. A map address must be empty or start with http:// or
  // https://, as the gallery links nothing else; false with a message for
  // the user otherwise, or when the settings cannot be written.
  bool SetPositions(const std::string& mapUrl, bool remoteSees, std::string& message);
  // Whether SetPositions would take mapUrl.
  static bool MapUrlAccepted(const std::string& mapUrl);

 private:
  CConfigFile& m_config;
  std::string m_strHostAddress;
  int m_nPort;
};

}  // namespace velto
