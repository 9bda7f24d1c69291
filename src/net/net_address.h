#pragma once
// An IPv4 address with its port, as the connection layer reports a peer.

#include <array>
#include <cstdint>
#include <string>

namespace ilvo {

struct NetAddress {
    std::array<std::uint8_t, 4> ip{};
    std::uint16_t port = 0;

    bool operator==(const NetAddress&) const = default;
};

// "127.0.0.1:27020"
std::string to_string(const NetAddress& address);

}  // namespace ilvo
