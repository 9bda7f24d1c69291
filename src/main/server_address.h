#pragma once
// Turning a server text ("host", "host:port", "1.2.3.4:port") into the IPv4
// address the client connects to.

#include "common/result.h"
#include "net/net_address.h"

#include <string_view>

namespace ilvo {

// A text without a colon gets the default port. The host is looked up by the
// operating system and the first IPv4 address wins; IPv6 results are passed
// over ("cannot resolve {}" when nothing else is left), and a failed lookup
// returns its own error.
Result<NetAddress> resolve_server_addr(std::string_view text);

bool is_loopback(const NetAddress& address);

}  // namespace ilvo
