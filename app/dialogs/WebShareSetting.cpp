#include "app/dialogs/WebShareSetting.h"

#include "app/dialogs/DialogTexts.h"
#include "platform/ConfigFile.h"

namespace velto {

namespace {

constexpr char kWebShareKey[] = "WebShare";

}  // namespace

CWebShareSetting::CWebShareSetting(CConfigFile& config, std::string hostAddress, int port)
    : m_config(config), m_strHostAddress(std::move(hostAddress)), m_nPort(port) {}

std::string CWebShareSetting::Url() const { return "http://" + m_strHostAddress + ":" + std::to_string(m_nPort); }

bool CWebShareSetting::SharedAtOpen() const { return m_config.GetInt(kOptionsSection, kWebShareKey, 0) == 1; }

void CWebShareSetting::Accept(bool shared) { m_config.WriteInt(kOptionsSection, kWebShareKey, shared ? 1 : 0); }

}  // namespace velto
