/*
 * Sets up the server's starting configuration and derives two start-up figures from it: the client
 * limit and how many simulation ticks pass between snapshots.
 */
#include "server/server_config.h"

#include <algorithm>

#include "items/game_files.h"
#include "scene/zone.h"

namespace ilvo {

ServerConfig default_server_config() {
    ServerConfig config;
    config.assets_dir = game_file_path("assets");
    config.db_path = game_file_path("data/server.db");
    return config;
}

std::size_t max_clients(const ServerConfig& config) {
    // A max_players of zero asks for one slot rather than none.
    const std::uint64_t requested =
        config.max_players == 0 ? 1 : std::min<std::uint64_t>(config.max_players, MAX_PLAYER_SLOTS);
    return static_cast<std::size_t>(std::min<std::uint64_t>(PLOT_COUNT, requested));
}

std::uint32_t ticks_per_snapshot(const ServerConfig& config) {
    // Integer division: 30 Hz gives 2 ticks and 45 Hz gives 1, while 0 is raised to 1 Hz and gives
    // 60.
    return SIM_RATE_HZ / std::clamp<std::uint32_t>(config.snapshot_hz, 1, SIM_RATE_HZ);
}

}  // namespace ilvo
