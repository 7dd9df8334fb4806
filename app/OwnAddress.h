#pragma once
// The address to give to other machines: the default route's source
// address, else the first address of an interface that is up, and only then
// the address the host name resolves to (usually loopback on Linux).

#include <string>

namespace velto {

// Also fills in the computer's host name (empty when unknown).
std::string ChooseShareAddress(std::string& computerName);

}  // namespace velto
