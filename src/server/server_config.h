#pragma once
// What the server thread starts with, and the figures derived from it once
// at start-up.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/entity_state.h"  // MAX_PLAYER_SLOTS: bots included; only the first max_clients are used
#include "server/socket_address.h"

namespace ilvo {

// The simulation rate, and the step every tick advances by whatever time has
// really passed.
constexpr std::uint32_t SIM_RATE_HZ = 60;
constexpr std::chrono::nanoseconds TICK_DURATION{16'666'667};

struct ServerConfig {
    std::string assets_dir;                       // the Scene is generated from it
    std::vector<SocketAddress> public_addresses;  // none: found at start-up
    std::string db_path;
    std::uint64_t max_players = 128;
    std::uint64_t bots = 0;
    std::uint32_t snapshot_hz = 30;
    float interest_radius = 160.0f;  // metres
    std::uint16_t port = 27020;
    bool test_kit = false;  // every login tops up the building materials
};

// The assets and the database "data/server.db" of the game-files directory,
// and the defaults above.
ServerConfig default_server_config();

// min(216, max_players clamped to 1..512): the connection layer's client
// limit and the number of player slots logins and bots may use.
std::size_t max_clients(const ServerConfig& config);

// 60 / snapshot_hz clamped to 1..60, in whole ticks.
std::uint32_t ticks_per_snapshot(const ServerConfig& config);

}  // namespace ilvo
