#include <exception>

#include <fmt/format.h>

#include "common/console.h"
#include "items/game_files.h"
#include "net/enet_server.h"
#include "scene/assembly.h"
#include "server/server.h"
#include "server/system_random.h"

namespace ilvo {

ShutdownFlag make_shutdown_flag() { return std::make_shared<std::atomic<bool>>(false); }

OpenConnections enet_connections_on(IpAddress ip) {
    return [ip](std::uint16_t port, std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
        const NetAddress bind{{ip.bytes[0], ip.bytes[1], ip.bytes[2], ip.bytes[3]}, port};
        Result<std::unique_ptr<EnetServer>> server = EnetServer::create(bind, max_clients);
        if (!server) return Error{fmt::format("bind UDP {}: {}", port, server.error())};
        return std::unique_ptr<ServerConnections>(std::move(*server));
    };
}

ServerDeps system_server_deps() {
    return ServerDeps{
        .game_files = game_files_dir(),
        .clock = std::make_shared<SystemClock>(),
        .open_connections = enet_connections_on(IpAddress::v4(0, 0, 0, 0)),
        .find_lan_address = discover_lan_address,
        .random_bytes = system_random_bytes,
        .generate_scene = build_scene,
    };
}

void run_loop(Server& server, const ShutdownFlag& stop) {
    while (!stop->load()) {
        run_tick(server);
        pace_tick(server);
    }
}

Status run_server(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps) {
    // Nothing that goes wrong in a step may end the process: whatever
    // escapes becomes the thread's error, and the server's state is
    // released on the way out (the connections close, the database too).
    try {
        Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
        if (!started) return std::move(started).take_error();
        run_loop(**started, stop);
        stop_server(**started);
        return {};
    } catch (const std::exception& error) {
        return Error{error.what()};
    } catch (...) {
        return Error{"unknown exception"};
    }
}

Status run_server(const ServerConfig& config, const ShutdownFlag& stop) {
    return run_server(config, stop, system_server_deps());
}

void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps) {
    if (Status ran = run_server(config, stop, std::move(deps)); !ran) {
        console_err(fmt::format("[server] fatal: {}", ran.error()));
    }
}

void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop) {
    run_server_thread(config, stop, system_server_deps());
}

}  // namespace ilvo
