#pragma once
// An IPv4 address with its port, as the connection layer reports a peer.

#include <array>
#include <cstdint>
#include <string>

namespace ilvo {

// An IPv4 address without its port.
using HostAddress = std::array<std::uint8_t, 4>;

struct NetAddress {
    HostAddress ip{};
    std::uint16_t port = 0;

    bool operator==(const NetAddress&) const = default;
};

// "127.0.0.1:27020"
std::string to_string(const NetAddress& address);
// "127.0.0.1"
std::string host_text(const HostAddress& host);

}  // namespace ilvo
