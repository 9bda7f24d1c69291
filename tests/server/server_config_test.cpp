/*
 * Checks the server configuration: the defaults taken from the game files, and the two values
 * derived from a configuration, the client limit and the ticks between snapshots. Each derived
 * value is checked against a table of cases that includes zero and the largest value of its type.
 */
#include "server/server_config.h"

#include <gtest/gtest.h>

#include "items/game_files.h"

namespace ilvo {
namespace {

TEST(ServerConfig, DefaultsComeFromTheGameFiles) {
    const ServerConfig config = default_server_config();
    EXPECT_EQ(config.assets_dir, game_file_path("assets"));
    EXPECT_TRUE(config.public_addresses.empty());
    EXPECT_EQ(config.db_path, game_file_path("data/server.db"));
    EXPECT_EQ(config.max_players, 128u);
    EXPECT_EQ(config.bots, 0u);
    EXPECT_EQ(config.snapshot_hz, 30u);
    EXPECT_EQ(config.interest_radius, 160.0f);
    EXPECT_EQ(config.port, 27020);
    EXPECT_FALSE(config.test_kit);
}

TEST(ServerConfig, MaxClientsIsTheRequestKeptToOneToTheNumberOfPlots) {
    struct Case {
        std::uint64_t max_players;
        std::size_t max_clients;
    };
    // Requests above 216 are cut to 216 and 0 is raised to 1, so even UINT64_MAX gives 216.
    const Case cases[] = {
        {0, 1}, {1, 1}, {128, 128}, {216, 216}, {217, 216}, {512, 216}, {1000, 216}, {UINT64_MAX, 216},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        config.max_players = c.max_players;
        EXPECT_EQ(max_clients(config), c.max_clients) << c.max_players;
    }
}

TEST(ServerConfig, TicksPerSnapshotIsSixtyOverTheRateKeptToOneToSixty) {
    struct Case {
        std::uint32_t snapshot_hz;
        std::uint32_t ticks;
    };
    // The quotient is floored after the rate is kept to 1..60: 25 Hz gives 60 / 25 = 2.4, so 2; 7
    // Hz gives 8; 0 Hz counts as 1 and gives 60; any rate above 60 gives 1.
    const Case cases[] = {
        {30, 2}, {60, 1}, {25, 2}, {7, 8}, {1, 60}, {0, 60}, {61, 1}, {1000, 1}, {UINT32_MAX, 1},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        config.snapshot_hz = c.snapshot_hz;
        EXPECT_EQ(ticks_per_snapshot(config), c.ticks) << c.snapshot_hz << " Hz";
    }
}

}  // namespace
}  // namespace ilvo
