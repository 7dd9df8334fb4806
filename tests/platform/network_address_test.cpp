/*
 * Checks how this computer's own network address is found. The two route parsers turn routing
 * table text into an interface name, and ChooseOwnAddress uses such names to pick from a list of
 * interface addresses. Those steps run on fixed text and lists, so the results do not depend on
 * the machine. The last test runs the live lookup and compares it with the interfaces really
 * present.
 */
#include "platform/NetworkAddress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {
namespace {

// The caption line that stands before the rows of every case, so the parser has to pass over it
// even when no row follows.
constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A default route has destination and mask 00000000. Flags are hexadecimal: 0003 is up (1) plus
// gateway (2), 0002 lacks the up bit, and 0203 adds the reject bit 0200. So eth2 and eth3 lose in
// spite of metric 1, and eth1 with 100 beats wlan0 with 600.
TEST(NetworkAddress, DefaultRouteInterfaceFromTheRoutingTable) {
  struct Case {
    const char* rows;
    const char* expected;
  } cases[] = {
      {"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
       "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       "eth0"},
      // Only the lower metric wins; a route that is down or a reject route never does.
      {"wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
       "eth1\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
       "eth2\t00000000\t0100000A\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"
       "eth3\t00000000\t0100000A\t0203\t0\t0\t1\t00000000\t0\t0\t0\n",
       "eth1"},
      {"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultRouteInterface(std::string(kRouteHeader) + c.rows), c.expected) << c.rows;
  }
}

TEST(NetworkAddress, Ipv6DefaultRouteSkipsLoopbackAndRejectRoutes) {
  // Not a default route: the prefix length is hexadecimal 40, which is 64 bits.
  const std::string onLink =
      "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";
  const std::string viaGateway =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
  // Destination and prefix length are zero as in a real default route, so only the reject bit 0200
  // in the flags and the interface lo tell it apart.
  const std::string unreachable =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  EXPECT_EQ(DefaultRouteInterface6(onLink + viaGateway + unreachable), "eth0");
  EXPECT_EQ(DefaultRouteInterface6(onLink + unreachable), "");
}

TEST(NetworkAddress, ChoosesTheDefaultRouteAddressBeforeAnyOther) {
  // The order matters: docker0 stands before eth0, so a fallback to the first usable address gives
  // 172.17.0.1. On eth0 the link-local fe80 address comes before fd00::2 and has to be passed
  // over.
  const std::vector<InterfaceAddress> addresses = {
      {"lo", "127.0.0.1", false, true, true},      {"lo", "::1", true, true, true},
      {"docker0", "172.17.0.1", false, true, false}, {"eth0", "fe80::fc:ff:fe00:1", true, true, false},
      {"eth0", "fd00::2", true, true, false},       {"eth0", "192.0.2.2", false, true, false},
      {"eth9", "198.51.100.9", false, false, false},
  };
  struct Case {
    const char* route4;
    const char* route6;
    const char* expected;
  } cases[] = {
      {"eth0", "eth0", "192.0.2.2"},
      {"", "eth0", "fd00::2"},          // IPv6 only where IPv4 has no default route
      {"eth9", "", "172.17.0.1"},       // its interface is down: the first one that is up
      {"wg0", "", "172.17.0.1"},        // an interface without an address
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseOwnAddress(addresses, c.route4, c.route6), c.expected) << c.route4 << "/" << c.route6;
  }
  EXPECT_EQ(ChooseOwnAddress({{"lo", "127.0.0.1", false, true, true}}, "", ""), "");
  // A link-local address is not chosen even when its interface holds the default route; the result
  // is empty, as with loopback alone.
  EXPECT_EQ(ChooseOwnAddress({{"eth0", "169.254.3.4", false, true, false}}, "eth0", ""), "");
}

TEST(NetworkAddress, TheLiveAddressIsOneOfThisComputersOwnAndNeverLoopback) {
  const std::vector<InterfaceAddress> addresses = ListInterfaceAddresses();
  EXPECT_TRUE(std::any_of(addresses.begin(), addresses.end(),
                          [](const InterfaceAddress& a) { return a.address == "127.0.0.1" && a.loopback; }));
  const std::string own = OwnNetworkAddress();
  // Counts the addresses that could be an answer: up, not loopback, and not link-local in either
  // family. Without one, there is nothing to compare the live result with.
  const bool anyOutside = std::any_of(addresses.begin(), addresses.end(), [](const InterfaceAddress& a) {
    return a.up && !a.loopback && a.address.rfind("fe80", 0) != 0 && a.address.rfind("169.254.", 0) != 0;
  });
  if (!anyOutside) GTEST_SKIP() << "this machine has no address but loopback";
  EXPECT_TRUE(std::any_of(addresses.begin(), addresses.end(),
                          [&](const InterfaceAddress& a) { return a.address == own && !a.loopback; }))
      << own;
}

}  // namespace
}  // namespace velto
