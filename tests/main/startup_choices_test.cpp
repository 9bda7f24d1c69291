/*
 * Tests check the server config that a hosted game builds from a base config and the launch
 * options, and the starting camera view and body drawn from the options and a spawn pose. The
 * config test shows which fields are overwritten and which are kept. The view test walks through
 * each mix of a given position and a given yaw.
 */
#include "main/startup_choices.h"

#include <gtest/gtest.h>

#include <optional>

namespace ilvo {
namespace {

// The assets directory comes from the third argument, and max players, bots, port and test kit
// come from the options. The database path, snapshot rate and interest radius come from base, and
// public_addresses stays empty.
TEST(HostedServerConfig, TakesFiveFieldsFromTheOptions) {
    LaunchOptions options;
    options.max_players = 9;
    options.bots = 3;
    options.port = 40000;
    options.test_kit = true;
    ServerConfig base;
    base.db_path = "/games/data/server.db";
    base.snapshot_hz = 20;
    base.interest_radius = 99.0f;
    const ServerConfig config = hosted_server_config(base, options, "/games/assets");
    EXPECT_EQ(config.assets_dir, "/games/assets");
    EXPECT_EQ(config.max_players, 9u);
    EXPECT_EQ(config.bots, 3u);
    EXPECT_EQ(config.port, 40000);
    EXPECT_TRUE(config.test_kit);
    EXPECT_EQ(config.db_path, base.db_path) << "the rest keeps its defaults";
    EXPECT_EQ(config.snapshot_hz, 20u);
    EXPECT_EQ(config.interest_radius, 99.0f);
    EXPECT_TRUE(config.public_addresses.empty());
}

// The options' yaw replaces the spawn yaw only when yaw_given is set, and it is converted from
// degrees by 0.017453292 per degree, so 90 gives about 1.5708. The spawn yaw of 1.25 is used as it
// stands. A fixed position faces yaw 0, not the spawn yaw. Pitch is always converted from the
// options. The body always stays at the spawn, with its last field at the spawn height minus 1.7,
// which is 2.0 here.
TEST(StartView, CameraFromTheOptionsOrTheSpawnBodyAlwaysAtTheSpawn) {
    const StartPose spawn{10.0f, 3.7f, -20.0f, 1.25f};
    struct Case {
        const char* name;
        std::optional<Vec3> pos;
        float yaw;
        bool yaw_given;
        Vec3 position;
        float expected_yaw;
    };
    const Case cases[] = {
        {"the spawn point and its yaw", std::nullopt, 0.0f, false, {10.0f, 3.7f, -20.0f}, 1.25f},
        {"a yaw given turns the spawn view", std::nullopt, 90.0f, true, {10.0f, 3.7f, -20.0f}, 90.0f * 0.017453292f},
        {"a fixed position faces yaw 0 unless told", Vec3{1, 2, 3}, 0.0f, false, {1, 2, 3}, 0.0f},
        {"a fixed position with a yaw", Vec3{1, 2, 3}, -45.0f, true, {1, 2, 3}, -45.0f * 0.017453292f},
    };
    for (const Case& c : cases) {
        LaunchOptions options;
        options.pos = c.pos;
        options.yaw = c.yaw;
        options.yaw_given = c.yaw_given;
        options.pitch = -10.0f;
        const StartView view = start_view(options, spawn);
        EXPECT_EQ(view.position, c.position) << c.name;
        EXPECT_EQ(view.yaw, c.expected_yaw) << c.name;
        EXPECT_EQ(view.pitch, -10.0f * 0.017453292f) << c.name;
        EXPECT_EQ(view.body, (MoveState{10.0f, 3.7f, -20.0f, 3.7f - 1.7f}))
            << c.name << ": the body stands at the spawn";
    }
}

}  // namespace
}  // namespace ilvo
