/*
 * Formats socket addresses for the listening line and chooses which addresses to announce.
 * discover_lan_address binds a UDP socket to any local address, connects it to a public probe
 * address so that the kernel picks a route, and reads back the local address that route uses.
 * reachable_addresses asks its discovery function only when no public addresses are configured.
 * Any failing system call makes discovery return none rather than an error.
 */
#include "server/socket_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include <fmt/format.h>

#include "common/file_descriptor.h"

namespace ilvo {
namespace {

// Any well-known public address does: nothing is ever sent to it.
constexpr std::array<std::uint8_t, 4> ROUTE_PROBE_IP{8, 8, 8, 8};
constexpr std::uint16_t ROUTE_PROBE_PORT = 80;

sockaddr_in ipv4_socket_address(const std::array<std::uint8_t, 4>& ip, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    std::memcpy(&address.sin_addr.s_addr, ip.data(), ip.size());
    return address;
}

}  // namespace

std::string to_string(const SocketAddress& address) {
    const std::array<std::uint8_t, 16>& b = address.ip.bytes;
    if (address.ip.family == IpAddress::Family::v4) {
        return fmt::format("{}.{}.{}.{}:{}", b[0], b[1], b[2], b[3], address.port);
    }
    // The buffer fits the longest IPv6 text, and the brackets keep the address's colons apart from
    // the port's, as in "[fe80::1]:27020".
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, b.data(), text, sizeof text);
    return fmt::format("[{}]:{}", text, address.port);
}

std::string address_list_text(std::span<const SocketAddress> addresses) {
    // An empty span gives "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) text += ", ";
        text += to_string(addresses[i]);
    }
    return text + "]";
}

std::optional<IpAddress> discover_lan_address() {
    const FileDescriptor probe(::socket(AF_INET, SOCK_DGRAM, 0));
    if (probe.get() < 0) return std::nullopt;
    const sockaddr_in any = ipv4_socket_address({0, 0, 0, 0}, 0);
    if (::bind(probe.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
    const sockaddr_in target = ipv4_socket_address(ROUTE_PROBE_IP, ROUTE_PROBE_PORT);
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) return std::nullopt;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
    IpAddress ip;
    // An IPv4 result keeps the default v4 family and fills only the first four bytes.
    if (local.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(local);
        std::memcpy(ip.bytes.data(), &v4.sin_addr.s_addr, 4);
        return ip;
    }
    if (local.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(local);
        ip.family = IpAddress::Family::v6;
        std::memcpy(ip.bytes.data(), v6.sin6_addr.s6_addr, 16);
        return ip;
    }
    return std::nullopt;
}

std::vector<SocketAddress> reachable_addresses(std::span<const SocketAddress> public_addresses, std::uint16_t port,
                                               const std::function<std::optional<IpAddress>()>& discover) {
    // Configured addresses keep their own ports; neither `port` nor `discover` is used.
    if (!public_addresses.empty()) return {public_addresses.begin(), public_addresses.end()};
    std::vector<SocketAddress> addresses{{IpAddress::v4(127, 0, 0, 1), port}};
    if (std::optional<IpAddress> lan = discover()) addresses.push_back({*lan, port});
    return addresses;
}

}  // namespace ilvo
