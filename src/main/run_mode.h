#pragma once
// What a run plays against: a named server, the embedded one, nothing, or
// the built-in default server.

#include "common/result.h"
#include "main/launch_options.h"
#include "net/net_address.h"

#include <optional>
#include <string_view>

namespace ilvo {

class BoundPort;

// No public server of the game exists yet. The name lies under the reserved
// ".invalid" domain, which never resolves, so a run without a mode option
// stops at the lookup instead of sending a player's name and signature to a
// host nobody here controls.
inline constexpr std::string_view DEFAULT_SERVER_HOST = "play.ilvo-world.invalid";

enum class RunMode {
    Connect,        // --connect: the named server
    Host,           // --host alone: the embedded server on 127.0.0.1
    Offline,        // --offline, --showcase, --pos or --screenshot
    DefaultServer,  // no mode option
};

// --connect first, then --host, then the offline options; --plot-pos makes
// no run offline.
RunMode decide_run_mode(const LaunchOptions& options);

// The address the client connects to, or none for offline play; a name that
// does not resolve to an IPv4 address is an error.
Result<std::optional<NetAddress>> server_address(const LaunchOptions& options);

// Where the client connects once it has loaded: `planned`, server_address's
// answer, except with --host alone on port 0. The system picks the embedded
// server's port as the server binds, so the port is that of `hosted`, waited
// for; the error says the server ended without listening. `hosted` is none
// without an embedded server.
Result<NetAddress> connect_address(const LaunchOptions& options, NetAddress planned, const BoundPort* hosted);

}  // namespace ilvo
