/*
 * Starts the server in a fixed order. It generates the scene, builds collision from it and strips
 * its render data, then loads the item catalogue and the world that takes it. After that it opens
 * the connections, announces the port actually bound, spawns bots and moves everything into one
 * Server. Each fallible step returns its error at once, so no later step runs after a failure.
 */
#include <fmt/format.h>

#include <algorithm>

#include "common/console.h"
#include "common/utf8_text.h"
#include "items/item_catalog.h"
#include "scene/assembly.h"
#include "server/server.h"
#include "server/upkeep/world_save.h"

namespace ilvo {
namespace {

// For example, game files at "/g" and "items.toml" give "/g/data/items.toml", converted to UTF-8
// lossily.
std::string catalogue_path(const std::filesystem::path& game_files, std::string_view file) {
    return lossy_utf8((game_files / "data" / file).native());
}

}  // namespace

Result<std::unique_ptr<Server>> start_server(const ServerConfig& config, ServerDeps deps) {
    const std::size_t clients = max_clients(config);
    console_out(fmt::format("Game files: {}", lossy_utf8(deps.game_files.native())));
    console_out("[server] generating world...");

    // The same city as every client's, from the same fixed seeds.
    Scene scene = deps.generate_scene(config.assets_dir);
    // Collision is built while the scene still has everything strip_render_data removes.
    CollisionWorld collision = build_collision_world(scene);
    strip_render_data(scene);

    Result<ItemTable> items = load_item_catalog(catalogue_path(deps.game_files, "items.toml"));
    if (!items) return std::move(items).take_error();
    // The item table is moved in, so the world owns the catalogue; node spots come from the
    // generated scene.
    Result<World> world = load_world(config.db_path, std::move(*items), scene.node_spots, deps.game_files / "data",
                                     deps.clock->unix_now());
    if (!world) return std::move(world).take_error();
    console_out(fmt::format("[server] database: {}", config.db_path));
    if (config.test_kit) console_out("[server] TEST KIT ON: every login gets building materials");

    Result<std::unique_ptr<ServerConnections>> connections = deps.open_connections(config.port, clients);
    if (!connections) return std::move(connections).take_error();
    // Port 0 asks the system for a free port: the one it gave is the one to announce.
    const std::uint16_t port = (*connections)->bound_port().value_or(config.port);
    // The bound port, not the configured one, goes into every fallback address and into the
    // listening line.
    const std::vector<SocketAddress> reachable =
        reachable_addresses(config.public_addresses, port, deps.find_lan_address);
    console_out(
        fmt::format("[server] listening on UDP {} (reachable as {}), {} max players, {} Hz sim, {} Hz snapshots", port,
                    address_list_text(reachable), clients, SIM_RATE_HZ, config.snapshot_hz));

    Players players = empty_players();
    spawn_bots(players, *world, collision, clients, config.bots, deps.random_bytes);
    if (config.bots != 0) {
        // The printed count is capped at the client limit: 500 bots with 216 clients prints 216.
        console_out(fmt::format("[server] spawned {} bots", std::min<std::uint64_t>(clients, config.bots)));
    }

    // One reading of the clock starts the save state, the tick schedule (at count 0) and the
    // statistics window, so all three measure from the same instant.
    const Instant now = deps.clock->now();
    SaveState saves = initial_save_state(*world, now);
    return std::make_unique<Server>(Server{
        .config = config,
        .deps = std::move(deps),
        .max_clients = clients,
        .ticks_per_snapshot = ticks_per_snapshot(config),
        .scene = std::move(scene),
        .collision = std::move(collision),
        .world = std::move(*world),
        .connections = std::move(*connections),
        .players = std::move(players),
        .told_item_cells = {},
        .schedule = TickSchedule{0, now},
        .stats = StatsWindow{TickStats{}, now},
        .saves = std::move(saves),
        .watch_steps = {},
        .snapshot_tables = std::make_unique<SnapshotTables>(),
    });
}

}  // namespace ilvo
