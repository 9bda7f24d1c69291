/*
 * Tests the text forms of socket addresses and the choice of addresses reported as reachable.
 * to_string writes IPv4 as host:port and IPv6 inside brackets, and address_list_text joins
 * addresses with ", " inside one pair of brackets. reachable_addresses takes the configured list,
 * a port and a discovery callback.
 */
#include "server/socket_address.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

// Wraps 16 raw bytes as an IPv6 address for the cases below.
IpAddress ipv6(std::array<std::uint8_t, 16> bytes) { return IpAddress{IpAddress::Family::v6, bytes}; }

TEST(SocketAddress, IsWrittenAsHostAndPort) {
    struct Case {
        const char* what;
        SocketAddress address;
        const char* text;
    };
    const Case cases[] = {
        {"IPv4", {IpAddress::v4(10, 0, 0, 5), 27020}, "10.0.0.5:27020"},
        {"IPv6 in brackets", {ipv6({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 27020}, "[fe80::1]:27020"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_string(c.address), c.text) << c.what;
}

TEST(SocketAddress, AListIsOneBracketedList) {
    const SocketAddress loopback{IpAddress::v4(127, 0, 0, 1), 27020};
    const SocketAddress lan{IpAddress::v4(10, 0, 0, 5), 27020};
    // An empty list still gives the brackets.
    EXPECT_EQ(address_list_text(std::vector<SocketAddress>{}), "[]");
    EXPECT_EQ(address_list_text(std::vector{loopback}), "[127.0.0.1:27020]");
    EXPECT_EQ(address_list_text(std::vector{loopback, lan}), "[127.0.0.1:27020, 10.0.0.5:27020]");
}

TEST(ReachableAddresses, ConfiguredOnesStandAloneOtherwiseLoopbackAndTheLanAddress) {
    const SocketAddress given{IpAddress::v4(203, 0, 113, 7), 4000};
    const SocketAddress loopback{IpAddress::v4(127, 0, 0, 1), 27020};
    struct Case {
        const char* what;
        std::vector<SocketAddress> configured;
        std::optional<IpAddress> lan;
        std::vector<SocketAddress> reachable;
        bool asks;
    };
    const Case cases[] = {
        {"configured: used as given, nothing discovered", {given}, IpAddress::v4(10, 0, 0, 5), {given}, false},
        {"none configured: loopback, then the LAN address",
         {},
         IpAddress::v4(10, 0, 0, 5),
         {loopback, {IpAddress::v4(10, 0, 0, 5), 27020}},
         true},
        {"no route beyond loopback: loopback alone", {}, std::nullopt, {loopback}, true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback records that it ran, so each case can check that discovery is skipped when
        // addresses are configured and asked for otherwise.
        const auto discover = [&] {
            asked = true;
            return c.lan;
        };
        // With nothing configured, the result is loopback on the given port 27020, then the
        // discovered LAN address on the same port. A nullopt from discovery leaves loopback alone,
        // and a configured address keeps its own port 4000.
        EXPECT_EQ(reachable_addresses(c.configured, 27020, discover), c.reachable) << c.what;
        EXPECT_EQ(asked, c.asks) << c.what;
    }
}

}  // namespace
}  // namespace ilvo
