#pragma once
// This computer's own network addresses, read from the kernel's tables. On
// Linux the host name usually resolves to a loopback address (127.0.1.1 on
// a stock Debian), so the address to give to other machines is found from
// the routing table instead.

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// One address of an interface, as numeric text ("192.0.2.2", "fd00::2").
struct InterfaceAddress {
  std::string interfaceName;
  std::string address;
  bool ipv6 = false;
  bool up = false;
  bool loopback = false;
};

// The interface that IPv4's default route leaves by, from the text of
// /proc/net/route; empty when there is no usable default route.
std::string DefaultRouteInterface(std::string_view procNetRoute);
// The same for IPv6, from the text of /proc/net/ipv6_route.
std::string DefaultRouteInterface6(std::string_view procNetIpv6Route);

// The address other machines reach this computer at: an address of the
// IPv4 default route's interface, else (no IPv4 default route) a global
// IPv6 address of the IPv6 default route's interface, else the first
// address that is not loopback or link-local on an interface that is up.
// Empty when there is none.
std::string ChooseOwnAddress(const std::vector<InterfaceAddress>& addresses, const std::string& route4Interface,
                             const std::string& route6Interface);

// Every address assigned to an interface of this computer.
std::vector<InterfaceAddress> ListInterfaceAddresses();

// ChooseOwnAddress over the live tables.
std::string OwnNetworkAddress();

}  // namespace velto
