/*
 * Resolves a server text to an IPv4 address and port. split_host_port separates the host from the
 * port, the operating system's resolver looks up the host, and the first IPv4 entry is copied into
 * a NetAddress. After a successful lookup the addrinfo list is held by a unique_ptr with
 * AddrInfoFree, so every later return frees it.
 */
#include "main/server_address.h"

#include "common/decimal_text.h"
#include "main/launch_options.h"

#include <fmt/format.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace ilvo {
namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// Splits at the last colon; brackets around an IPv6 literal ("[::1]:27020")
// are taken off.
std::optional<HostPort> split_host_port(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return HostPort{std::string(text), DEFAULT_PORT};
    const std::optional<std::uint16_t> port = parse_decimal<std::uint16_t>(text.substr(colon + 1));
    if (!port) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    // Example: "[::1]:27020" splits at the last colon into "[::1]" and 27020, and the brackets are
    // then taken off to leave "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return HostPort{std::string(host), *port};
}

}  // namespace

Result<NetAddress> resolve_server_addr(std::string_view text) {
    const std::optional<HostPort> target = split_host_port(text);
    if (!target) return Error{fmt::format("invalid port in {}", text)};

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Asking for datagram entries only makes each address come back once, instead of once per
    // socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(target->host.c_str(), nullptr, &hints, &found);
    if (status != 0) return Error{fmt::format("{}: {}", text, gai_strerror(status))};
    const std::unique_ptr<addrinfo, AddrInfoFree> list(found);

    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET) continue;
        sockaddr_in ipv4{};
        // The ai_addr of an AF_INET entry holds a sockaddr_in; copying it out avoids reading it
        // through a pointer of another type.
        std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
        NetAddress address;
        std::memcpy(address.ip.data(), &ipv4.sin_addr.s_addr, address.ip.size());
        address.port = target->port;
        return address;
    }
    return Error{fmt::format("cannot resolve {}", text)};
}

bool is_loopback(const NetAddress& address) { return address.ip[0] == 127; }

}  // namespace ilvo
