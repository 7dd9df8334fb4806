/*
 * Stands between a caller and the settings file for the web share choices. Each method that
 * touches a setting builds a CSettings over the same m_config for that call and nothing is cached,
 * so the getters give what the configuration holds when they are called. SetPassword and
 * SetPositions check the user's text before their first write and give the reason for a refusal in
 * message.
 */
#include "app/dialogs/WebShareSetting.h"

#include "app/dialogs/DialogTexts.h"
#include "gallery/access/GuestPassword.h"
#include "gallery/view/ViewDetails.h"
#include "platform/Settings.h"
#include "platform/Trim.h"

namespace velto {

CWebShareSetting::CWebShareSetting(CConfigFile& config, std::string hostAddress, int port)
    : m_config(config), m_strHostAddress(std::move(hostAddress)), m_nPort(port) {}

std::string CWebShareSetting::Url() const {
  // An IPv6 address is bracketed, or its colons would read as the port's.
  bool ipv6 = m_strHostAddress.find(':') != std::string::npos;
  std::string host = ipv6 ? "[" + m_strHostAddress + "]" : m_strHostAddress;
  return "http://" + host + ":" + std::to_string(m_nPort);
}

bool CWebShareSetting::SharedAtOpen() const { return CSettings(m_config).WebShare(); }

void CWebShareSetting::Accept(bool shared) { CSettings(m_config).SetWebShare(shared); }

std::string CWebShareSetting::ViewUrl() const { return Url() + "/view/"; }

// There is no separate switch: a non-empty hash means a password is required, and ClearPassword
// turns that off by storing an empty one.
bool CWebShareSetting::PasswordRequiredAtOpen() const { return !CSettings(m_config).GuestPasswordHash().empty(); }

bool CWebShareSetting::SetPassword(const std::string& password, std::string& message) {
  if (password.empty()) {
    message = kEmptyPasswordText;
    return false;
  }
  std::string hash;
  // Hashed before anything is stored, so a failure here leaves the old password in force.
  if (!HashGuestPassword(password, hash)) {
    message = "The password could not be protected; nothing was changed.";
    return false;
  }
  if (!CSettings(m_config).SetGuestPasswordHash(hash)) {
    message = "The settings file " + m_config.Path() + " could not be written.";
    return false;
  }
  return true;
}

bool CWebShareSetting::ClearPassword() { return CSettings(m_config).SetGuestPasswordHash(""); }

std::string CWebShareSetting::MapUrlAtOpen() const { return CSettings(m_config).MapUrl(); }

bool CWebShareSetting::RemoteSeesPositionAtOpen() const { return CSettings(m_config).RemoteSeesPosition(); }

bool CWebShareSetting::MapUrlAccepted(const std::string& mapUrl) {
  const std::string url(TrimBlanks(mapUrl));
  // A trial link at 0, 0 asks MapLink itself whether it takes the address; blanks alone count as
  // empty and pass.
  return url.empty() || !MapLink(url, 0, 0).empty();
}

bool CWebShareSetting::SetPositions(const std::string& mapUrl, bool remoteSees, std::string& message) {
  const std::string url(TrimBlanks(mapUrl));
  if (!MapUrlAccepted(url)) {
    message = kMapAddressText;
    return false;
  }
  CSettings settings(m_config);
  // The map address is written first; if that fails, the second setter is not called.
  if (!settings.SetMapUrl(url) || !settings.SetRemoteSeesPosition(remoteSees).written) {
    message = "The settings file " + m_config.Path() + " could not be written.";
    return false;
  }
  return true;
}

}  // namespace velto
