/*
 * Chooses what a run plays against and turns that choice into the address the client connects to.
 * server_address and connect_address both call decide_run_mode again instead of taking a mode, so
 * the same options always give them the same answer. connect_address is called after the embedded
 * server has started, because a port the system picks is known only once it has bound.
 */
#include "main/run_mode.h"

#include "main/server_address.h"
#include "server/bound_port.h"

namespace ilvo {
namespace {

// Widens a resolved address into the optional form server_address returns, passing a failed
// lookup's error through unchanged.
Result<std::optional<NetAddress>> resolved(std::string_view text) {
    Result<NetAddress> address = resolve_server_addr(text);
    if (!address) return std::move(address).take_error();
    return std::optional<NetAddress>(*address);
}

}  // namespace

RunMode decide_run_mode(const LaunchOptions& options) {
    if (options.connect) return RunMode::Connect;
    if (options.host) return RunMode::Host;
    if (options.offline || options.showcase || options.pos || options.screenshot) return RunMode::Offline;
    return RunMode::DefaultServer;
}

Result<std::optional<NetAddress>> server_address(const LaunchOptions& options) {
    switch (decide_run_mode(options)) {
        case RunMode::Connect: return resolved(*options.connect);
        case RunMode::Host: return std::optional<NetAddress>(NetAddress{{127, 0, 0, 1}, options.port});
        case RunMode::Offline: return std::optional<NetAddress>();
        case RunMode::DefaultServer: return resolved(DEFAULT_SERVER_HOST);
    }
    return std::optional<NetAddress>();
}

Result<NetAddress> connect_address(const LaunchOptions& options, NetAddress planned, const BoundPort* hosted) {
    if (hosted == nullptr || decide_run_mode(options) != RunMode::Host || options.port != 0) return planned;
    const std::optional<std::uint16_t> port = hosted->wait();
    if (!port) return Error{"the embedded server ended without listening"};
    planned.port = *port;
    return planned;
}

}  // namespace ilvo
