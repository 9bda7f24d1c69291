/*
 * Formats an IPv4 address as dotted decimal text, with a colon and port when one is given.
 */
#include "net/net_address.h"

#include <fmt/format.h>

namespace ilvo {

std::string to_string(const NetAddress& address) { return fmt::format("{}:{}", host_text(address.ip), address.port); }

std::string host_text(const HostAddress& host) {
    return fmt::format("{}.{}.{}.{}", host[0], host[1], host[2], host[3]);
}

}  // namespace ilvo
