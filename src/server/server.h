#pragma once
// The server thread from its configuration to "[server] stopped". A thread
// runs `run_server_thread`; inside, `run_server` is three steps that tests
// call one at a time: `start_server`, then `run_tick` and `pace_tick` until
// the shutdown flag is set, then `stop_server`. Everything the server takes
// from its surroundings (the game files, the clocks and the sleep, the UDP
// endpoint, the random source, the world generator) comes in `ServerDeps`,
// so the loop runs as well on a fake clock and the in-memory connection
// layer as on the system's clocks and ENet.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "game/world.h"
#include "net/connections.h"
#include "scene/scene.h"
#include "server/movement/bots.h"
#include "server/player_slot.h"
#include "server/replication/item_cells.h"
#include "server/server_config.h"
#include "server/snapshots/snapshot_build.h"
#include "server/socket_address.h"
#include "server/tick/server_clock.h"
#include "server/tick/tick.h"
#include "server/tick/tick_schedule.h"
#include "server/tick/tick_stats.h"
#include "server/upkeep/world_save.h"
#include "sim/collision.h"

namespace ilvo {

// The one datum the server shares with the main thread: set it, then join.
using ShutdownFlag = std::shared_ptr<std::atomic<bool>>;
ShutdownFlag make_shutdown_flag();

// The connection layer on the UDP port, for up to `max_clients` clients; the
// error is the whole text of the failure ("bind UDP {}: {}").
using OpenConnections =
    std::function<Result<std::unique_ptr<ServerConnections>>(std::uint16_t port, std::size_t max_clients)>;

struct ServerDeps {
    std::filesystem::path game_files;  // catalogues under "data/"
    std::shared_ptr<ServerClock> clock;
    OpenConnections open_connections;
    std::function<std::optional<IpAddress>()> find_lan_address;
    RandomBytes random_bytes;
    std::function<Scene(std::string_view assets_dir)> generate_scene;
};

// The game-files directory resolved for the program, the system's clocks,
// ENet bound to 0.0.0.0, the real address discovery, the system's random
// source and the city generator.
ServerDeps system_server_deps();

// ENet bound to `ip` and the port. The game binds 0.0.0.0; tests bind the
// loopback address.
OpenConnections enet_connections_on(IpAddress ip);

// Told the name of each step of the tick before the step runs, so that the
// order can be watched; empty in the game.
using TickWatch = std::function<void(std::string_view step)>;

// The statistics window and when it began.
struct StatsWindow {
    TickStats stats;
    Instant start{};
};

// Everything the server thread owns, in the order it is built. Later
// members are released first: the connections go before the world.
struct Server {
    ServerConfig config;
    ServerDeps deps;
    std::size_t max_clients = 0;
    std::uint32_t ticks_per_snapshot = 0;
    Scene scene;  // its render-only parts dropped
    CollisionWorld collision;
    World world;  // the database connection, held for this server alone
    std::unique_ptr<ServerConnections> connections;
    Players players;
    // Every ground item a client was sent, by the cell it lay in then: the
    // cell in which whoever knows the item knows it.
    ItemCells told_item_cells;
    TickSchedule schedule;
    StatsWindow stats;
    SaveState saves;
    TickWatch watch_steps;
    std::unique_ptr<SnapshotTables> snapshot_tables;  // on the heap: some 30 KB
};

// Start-up: generates the world, loads the catalogues and the stored world,
// opens the UDP endpoint, creates the player slots and spawns the bots,
// printing the start-up lines. The error is the failed step's text.
Result<std::unique_ptr<Server>> start_server(const ServerConfig& config, ServerDeps deps);

// Steps of LOCK_WAIT_STEP one tick may wait in all for a write lock another
// program holds on the database; past them the tick's writes fail at once
// and their data waits in memory for the next save. The server's own
// checkpointer holds the lock only for moments, well within them.
constexpr int TICK_LOCK_WAIT_STEPS = 3;

// One tick, in the tick order, up to the statistics line. Returns the tick
// as it ended: its time marks and what its rules changed.
Tick run_tick(Server& server);

// Moves the schedule on and sleeps until the next tick is due, or returns at
// once when it is due already.
void pace_tick(Server& server);

// Ticks at the schedule's pace until `stop` is set; the flag is read once at
// the top of every tick.
void run_loop(Server& server, const ShutdownFlag& stop);

// The last save is worth a slower stop, but not one that never ends.
constexpr std::chrono::seconds FINAL_SAVE_LOCK_WAIT{10};

// The stop's save: every player and the world, then the logout times of the
// players still connected. It may wait up to FINAL_SAVE_LOCK_WAIT in all for
// another program's write lock, and says so on the console when it does.
void save_for_stop(Server& server);

// The stop's save, then disconnects everybody and prints "[server] stopped".
void stop_server(Server& server);

// Start, ticks until `stop` is set, stop. The error is a failed start-up
// step's text, or the text of an exception that escaped a step: the server
// thread then ends after the stop's save alone, and the process goes on.
Status run_server(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps);
Status run_server(const ServerConfig& config, const ShutdownFlag& stop);

// The thread body: run_server, and "[server] fatal: {}" when it fails.
void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps);
void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop);

}  // namespace ilvo
