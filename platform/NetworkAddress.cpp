/*
 * Finds the address to give other machines by combining the kernel's routing tables with the
 * interface list. OwnNetworkAddress reads both tables as text, the two DefaultRoute functions each
 * pick the usable default route with the lowest metric, and ChooseOwnAddress looks for an address
 * on the interface they name. An unreadable table becomes empty text and then an empty interface
 * name, so the choice moves on to its next source instead of failing. Parsing and choosing work on
 * their arguments alone.
 */
#include "platform/NetworkAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <sstream>

#include "platform/AtomicFile.h"

namespace velto {

namespace {

// Route flags of the kernel's tables (linux/route.h, linux/ipv6_route.h).
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

std::string FileText(const char* path) {
  std::string text;
  return ReadWholeFile(path, text) ? text : std::string();
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

bool AllZero(const std::string& hex) { return !hex.empty() && hex.find_first_not_of('0') == std::string::npos; }

unsigned long HexNumber(const std::string& hex) { return std::strtoul(hex.c_str(), nullptr, 16); }

bool IsUsableRoute(unsigned long flags) { return (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0; }

// fe80::/10: reachable only on its own link, and only with a zone index.
bool IsLinkLocal6(const std::string& address) {
  // The prefix fixes ten bits, so the third hex digit runs from 8 to b. The comparison expects
  // lower case, as inet_ntop writes it.
  return address.size() >= 4 && (address.compare(0, 3, "fe8") == 0 || address.compare(0, 3, "fe9") == 0 ||
                                 address.compare(0, 3, "fea") == 0 || address.compare(0, 3, "feb") == 0);
}

bool IsLinkLocal4(const std::string& address) { return address.compare(0, 8, "169.254.") == 0; }

bool IsReachableFromOutside(const InterfaceAddress& entry) {
  return entry.up && !entry.loopback && !(entry.ipv6 ? IsLinkLocal6(entry.address) : IsLinkLocal4(entry.address));
}

const InterfaceAddress* FirstOn(const std::vector<InterfaceAddress>& addresses, const std::string& interfaceName,
                                bool ipv6) {
  // An empty name means that no default route was found, not that any interface will do.
  if (interfaceName.empty()) return nullptr;
  for (const InterfaceAddress& entry : addresses) {
    if (entry.interfaceName == interfaceName && entry.ipv6 == ipv6 && IsReachableFromOutside(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string DefaultRouteInterface(std::string_view procNetRoute) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line names the columns.
  std::istringstream in{std::string(procNetRoute)};
  std::string line;
  std::getline(in, line);
  std::string best;
  unsigned long bestMetric = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f = Fields(line);
    if (f.size() < 8 || f[0] == "lo" || !AllZero(f[1]) || !AllZero(f[7])) continue;
    // Flags 0003 pass, since the up bit is set; 0201 is up but rejects its traffic, so it is
    // skipped.
    if (!IsUsableRoute(HexNumber(f[3]))) continue;
    unsigned long metric = std::strtoul(f[6].c_str(), nullptr, 10);
    // The strict comparison keeps the earlier line on a tie: with metrics 600, 100 and 100 the
    // second line wins.
    if (best.empty() || metric < bestMetric) {
      best = f[0];
      bestMetric = metric;
    }
  }
  return best;
}

std::string DefaultRouteInterface6(std::string_view procNetIpv6Route) {
  // destination, its prefix length, source, its prefix length, next hop,
  // metric, reference count, use, flags, interface; all hexadecimal.
  std::istringstream in{std::string(procNetIpv6Route)};
  std::string best;
  unsigned long bestMetric = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f = Fields(line);
    if (f.size() < 10 || f[9] == "lo" || !AllZero(f[0]) || HexNumber(f[1]) != 0) continue;
    if (!IsUsableRoute(HexNumber(f[8]))) continue;
    // Unlike the IPv4 table's decimal metric this one is hexadecimal: 00000400 means 1024.
    unsigned long metric = HexNumber(f[5]);
    if (best.empty() || metric < bestMetric) {
      best = f[9];
      bestMetric = metric;
    }
  }
  return best;
}

std::string ChooseOwnAddress(const std::vector<InterfaceAddress>& addresses, const std::string& route4Interface,
                             const std::string& route6Interface) {
  if (const InterfaceAddress* entry = FirstOn(addresses, route4Interface, false)) return entry->address;
  // IPv6 goes first only when IPv4 has no default route. If that route exists but its interface
  // has no usable address, the search below still prefers IPv4 on another interface.
  if (route4Interface.empty()) {
    if (const InterfaceAddress* entry = FirstOn(addresses, route6Interface, true)) return entry->address;
  }
  // One pass per family, so an IPv6 address listed first still loses to a usable IPv4 address
  // further down.
  for (bool ipv6 : {false, true}) {
    for (const InterfaceAddress& entry : addresses) {
      if (entry.ipv6 == ipv6 && IsReachableFromOutside(entry)) return entry.address;
    }
  }
  return {};
}

std::vector<InterfaceAddress> ListInterfaceAddresses() {
  std::vector<InterfaceAddress> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // getifaddrs can return an entry without an address, so this test must come before the family
    // is read.
    if (it->ifa_addr == nullptr) continue;
    const int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    char text[INET6_ADDRSTRLEN] = {};
    // The raw address sits at a different place in each family's structure, and inet_ntop needs a
    // pointer to it rather than to the whole structure.
    const void* raw = family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr);
    if (inet_ntop(family, raw, text, sizeof text) == nullptr) continue;
    // Name and address are copied into strings here, so the entries outlive the list freed below.
    addresses.push_back(InterfaceAddress{it->ifa_name ? it->ifa_name : "", text, family == AF_INET6,
                                         (it->ifa_flags & IFF_UP) != 0, (it->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return addresses;
}

std::string OwnNetworkAddress() {
  return ChooseOwnAddress(ListInterfaceAddresses(), DefaultRouteInterface(FileText("/proc/net/route")),
                          DefaultRouteInterface6(FileText("/proc/net/ipv6_route")));
}

}  // namespace velto
