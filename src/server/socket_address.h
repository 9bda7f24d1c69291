#pragma once
// The addresses the server announces as reachable: IPv4 or IPv6 with a port,
// printed in the listening line.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

struct IpAddress {
    enum class Family : std::uint8_t { v4, v6 };
    Family family = Family::v4;
    std::array<std::uint8_t, 16> bytes{};  // an IPv4 address uses the first 4

    static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        return IpAddress{Family::v4, {a, b, c, d}};
    }
    bool operator==(const IpAddress&) const = default;
};

struct SocketAddress {
    IpAddress ip;
    std::uint16_t port = 0;
    bool operator==(const SocketAddress&) const = default;
};

// "10.0.0.5:27020", "[fe80::1]:27020"
std::string to_string(const SocketAddress& address);

// "[127.0.0.1:27020, 10.0.0.5:27020]"
std::string address_list_text(std::span<const SocketAddress> addresses);

// The address this machine would use towards the Internet: a UDP socket is
// connected to a public address, which only chooses a route and sends
// nothing, and its local address read. None on any failure.
std::optional<IpAddress> discover_lan_address();

// The configured public addresses unchanged when there are any, without
// asking `discover`; otherwise 127.0.0.1 and the discovered address, each
// with `port`.
std::vector<SocketAddress> reachable_addresses(std::span<const SocketAddress> public_addresses, std::uint16_t port,
                                               const std::function<std::optional<IpAddress>()>& discover);

}  // namespace ilvo
