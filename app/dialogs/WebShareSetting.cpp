#include "app/dialogs/WebShareSetting.h"

#include "platform/Settings.h"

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

}  // namespace velto
