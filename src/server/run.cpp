#include <fmt/format.h>

#include "common/caught.h"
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
    // The server's state is released on the way out, whatever happened:
    // the connections close, the database too.
    std::unique_ptr<Server> server;
    const Status started = run_caught([&]() -> Status {
        Result<std::unique_ptr<Server>> made = start_server(config, std::move(deps));
        if (!made) return std::move(made).take_error();
        server = std::move(*made);
        return {};
    });
    if (!started) return started;
    const Status ran = run_caught([&] {
        run_loop(*server, stop);
        return Status{};
    });
    if (!ran) {
        // A failed tick skips the rest of the stop, but not its save: what
        // was played since the last autosave stays, and the logout times
        // keep the next login's offline training to time really offline.
        (void)run_caught([&] {
            save_for_stop(*server);
            return Status{};
        });
        return ran;
    }
    return run_caught([&] {
        stop_server(*server);
        return Status{};
    });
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
