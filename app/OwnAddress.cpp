/*
 * The lookup always runs because it also fills computerName; its address serves only when
 * OwnNetworkAddress() returns nothing.
 */
#include "app/OwnAddress.h"

#include "platform/NetworkAddress.h"
#include "server/WebServer.h"

namespace velto {

std::string ChooseShareAddress(std::string& computerName) {
  std::string nameAddress;
  LookupHostAddress(computerName, nameAddress);
  std::string own = OwnNetworkAddress();
  return own.empty() ? nameAddress : own;
}

}  // namespace velto
