#include "net/net_address.h"

#include <fmt/format.h>

namespace ilvo {

std::string to_string(const NetAddress& address) {
    return fmt::format("{}.{}.{}.{}:{}", address.ip[0], address.ip[1], address.ip[2], address.ip[3], address.port);
}

}  // namespace ilvo
