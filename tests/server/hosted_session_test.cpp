// The client's session against the whole server loop on its own thread over
// ENet on loopback, as a player of --host meets it: the login and the join,
// the bots drawn between their snapshots, a walk that the server agrees with
// step for step, corrections when the server moves the player, a piece built
// with the test kit, and the server's stop. Once over a clean link and once
// over a poor one. The game's time is the test's: the server ticks once for
// each frame the session plays, as at 60 Hz on both sides, however busy the
// machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "db/accounts.h"
#include "db/database.h"
#include "db/pieces.h"
#include "hosted_server.h"
#include "net/enet_client.h"
#include "net/lossy_connection.h"
#include "protocol/client_messages.h"
#include "server_fixture.h"
#include "session/net_stats.h"
#include "session/requests.h"
#include "stepped_clock.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using test::FRAME;
using test::TestSession;

enum class Link { Clean, Poor };

constexpr std::uint16_t BOTS = 2;
// Every wait on the server is bounded: ten seconds of the game's time.
constexpr int MAX_FRAMES = static_cast<int>(std::chrono::seconds(10) / FRAME);
const InputCommand STAND{};
// Yaw 0 looks along -Z.
const InputCommand WALK = test::walk_forward();

bool is_bot(std::uint16_t slot) { return slot < BOTS; }

class HostedSession : public ::testing::TestWithParam<Link> {
protected:
    // The server's start-up and first ticks, then the session: it connects
    // only once the server listens.
    void SetUp() override {
        server_.emplace(config(), test::loopback_deps(), clock_);
        ASSERT_TRUE(clock_->advance(FRAME, test::WAIT_LIMIT))
            << "the server does not tick: " << ::testing::PrintToString(console_.texts(Stream::err));
        const std::optional<std::uint16_t> port = server_->port();
        ASSERT_TRUE(port);
        Result<std::unique_ptr<EnetClient>> enet =
            EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, *port}, 1, "ana");
        ASSERT_TRUE(enet.ok()) << enet.error();
        std::unique_ptr<ClientConnection> link = std::move(*enet);
        if (GetParam() == Link::Poor) {
            link = std::make_unique<LossyConnection>(
                std::move(link), LinkTrouble{.loss = 0.1, .delay = 100ms, .resend = 300ms, .seed = 5});
        }
        // The same stand-in city as the server's, so that prediction agrees.
        session_.emplace(std::move(link), "ana", test::key_of(1), build_collision_world(test::small_city("")));
    }

    ServerConfig config() const {
        ServerConfig config;
        config.assets_dir = (dir_.path() / "assets").string();
        config.db_path = db_path();
        config.max_players = 8;
        config.bots = BOTS;
        // Every bot in view wherever it walks.
        config.interest_radius = 2000.0f;
        config.port = 0;
        config.test_kit = true;
        return config;
    }

    std::string db_path() const { return (dir_.path() / "server.db").string(); }

    ClientState& state() { return session_->state(); }

    // Frames of the game's 60 Hz, each after a tick of the server and each
    // predicting `command`, for `frames` frames or until `done` holds. `each`
    // runs after every frame.
    template <class Done, class Each>
    bool play(const InputCommand& command, int frames, Done&& done, Each&& each) {
        for (int frame = 1; !done(); ++frame) {
            if (frame > frames) return false;
            if (!clock_->advance(FRAME, test::WAIT_LIMIT)) return false;
            if (!session_->frame(command)) return false;
            each();
        }
        return true;
    }
    // Plays for `frames` frames.
    bool play_for(const InputCommand& command, int frames) {
        int played = 0;
        return play(
            command, frames + 1, [&] { return played == frames; }, [&] { ++played; });
    }
    template <class Done>
    bool play_until(const InputCommand& command, Done&& done) {
        return play(command, MAX_FRAMES, done, [] {});
    }

    std::string last_notice() const {
        return session_->state().notices.empty() ? std::string() : session_->state().notices.back().text;
    }

    // Sends TeleportHome and stands until the server's notice and the
    // correction it causes are in. The server allows one every few seconds.
    bool teleport_home() {
        const std::uint64_t before = state().own.mispredictions;
        send_request(state(), TeleportHome{});
        return play_until(STAND, [&] {
            return last_notice() == "Teleportado para o seu lote" && state().own.mispredictions > before;
        });
    }

    // Where the server puts the player when it teleports home: the middle of its plot.
    Vec3 home() {
        const PlotCorner& corner = state().plot_origins[*own_plot_slot(state())];
        return {corner.x + PLOT_HALF_SIDE, 0.0f, corner.z + PLOT_HALF_SIDE};
    }

    test::TempDir dir_;
    ConsoleCapture console_;
    std::shared_ptr<test::SteppedClock> clock_ = std::make_shared<test::SteppedClock>();
    std::optional<TestSession> session_;
    // Stops before the session goes: a server waiting for the clock would
    // leave its goodbye unanswered until its time is up.
    std::optional<test::HostedServer> server_;
};

TEST_P(HostedSession, LogsInWalksWithTheServerBuildsAndEndsWithTheServer) {
    // The login and the join: the challenge, then the join messages (the two
    // bots' plots before the own one, the bots' PlayerInfo last). On the poor
    // link a resent message can arrive after a later one.
    ASSERT_TRUE(play_until(STAND, [&] { return state().phase == SessionPhase::InGame; })) << state().refusal;
    const std::vector<int> join{5, 1, 8, 22, 33, 9, 34, 16, 16, 16, 12, 2, 2};
    ASSERT_TRUE(play_until(STAND, [&] { return session_->received().size() >= join.size(); }));
    std::vector<int> tags;
    for (const Message& message : session_->received()) tags.push_back(message.at(0));
    tags.resize(join.size());
    if (GetParam() == Link::Poor) {
        std::vector<int> sorted_join = join;
        std::sort(sorted_join.begin(), sorted_join.end());
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, sorted_join);
    } else {
        EXPECT_EQ(tags, join);
    }
    EXPECT_EQ(state().own.slot, std::optional<std::uint16_t>(BOTS));
    EXPECT_EQ(player_name(state(), 0), std::optional<std::string>("bot000"));
    EXPECT_EQ(player_name(state(), 1), std::optional<std::string>("bot001"));
    EXPECT_EQ(state().plot_owners.size(), BOTS + 1u);
    ASSERT_TRUE(own_plot_slot(state()).has_value());
    ASSERT_TRUE(state().pieces.by_id.contains("piso_pedra"));
    EXPECT_TRUE(std::any_of(state().inventory.begin(), state().inventory.end(),
                            [](const std::optional<ItemStack>& stack) { return stack.has_value(); }))
        << "the test kit";

    // The bots become remote players with a pose.
    ASSERT_TRUE(play_until(STAND, [&] {
        const auto& remote = state().remote_players;
        return remote.size() == BOTS && std::all_of(remote.begin(), remote.end(), [](const auto& entry) {
                   return is_bot(entry.first) && entry.second.has_pose;
               });
    }));

    // Ten seconds of walking: the server applies every step as predicted.
    // The bots, which walk all the time, are drawn moving on nearly every
    // frame, not only on the frames a snapshot arrives; their smoothed
    // velocity is a walking one.
    const MoveState start = state().own.current;
    int frames = 0;
    std::array<int, BOTS> frames_moved{};
    std::array<float, BOTS> fastest{};
    std::array<RemotePose, BOTS> drawn{};
    for (std::uint16_t bot = 0; bot < BOTS; ++bot) drawn[bot] = state().remote_players.at(bot).pose;
    ASSERT_TRUE(play(
        WALK, 600, [&] { return frames == 600; },
        [&] {
            ++frames;
            for (std::uint16_t bot = 0; bot < BOTS; ++bot) {
                const RemotePlayer& player = state().remote_players.at(bot);
                if (player.pose != drawn[bot]) ++frames_moved[bot];
                drawn[bot] = player.pose;
                fastest[bot] = std::max(fastest[bot], std::hypot(player.velocity.x, player.velocity.z));
            }
        }));
    const NetStats walked = network_stats(state());
    EXPECT_EQ(walked.mispredictions, 0u);
    EXPECT_EQ(walked.decode_failures, 0u);
    EXPECT_GT(walked.snapshots_per_second, 0.0);
    EXPECT_GT(std::hypot(state().own.current.x - start.x, state().own.current.z - start.z), 20.0f);
    EXPECT_LT(state().own.current.z, start.z) << "along -Z";
    for (std::uint16_t bot = 0; bot < BOTS; ++bot) {
        EXPECT_GT(frames_moved[bot], frames * 3 / 4) << "bot " << bot;
        EXPECT_GT(fastest[bot], 1.0f) << "bot " << bot;
        EXPECT_LT(fastest[bot], 12.0f) << "bot " << bot;
    }
    // Drawn behind the server's clock by a delay that came down from its
    // start towards the 58 ms of a steady 30 Hz stream.
    EXPECT_LT(state().interpolation.delay, INITIAL_INTERPOLATION_DELAY);
    EXPECT_GT(state().interpolation.delay, 0.05);

    // The server moves the player home: one correction.
    ASSERT_TRUE(teleport_home()) << last_notice();
    EXPECT_EQ(state().own.mispredictions, 1u);
    EXPECT_LT(std::hypot(state().own.current.x - home().x, state().own.current.z - home().z), 1.0f);

    // A floor from the test kit's stones and mortar made by hand from its
    // clay and rubble, behind the player.
    send_work(state(), state().recipes.by_id.at("argamassa"), 1);
    ASSERT_TRUE(play_until(STAND, [&] { return state().work_status.has_value(); })) << last_notice();
    ASSERT_TRUE(play_until(STAND, [&] { return !state().work_status.has_value(); }));
    const std::uint16_t floor = state().pieces.by_id.at("piso_pedra");
    send_place_piece(state(), BuildRequest{floor, 15, 25, 0, 0});
    ASSERT_TRUE(play_until(STAND, [&] { return last_notice().starts_with("Construído: "); })) << last_notice();
    // The server hands the new piece back to the plot's copy in the session.
    const std::uint16_t plot = *own_plot_slot(state());
    ASSERT_TRUE(play_until(STAND, [&] { return state().plot_pieces.contains(plot); }));
    ASSERT_EQ(state().plot_pieces.at(plot).size(), 1u);
    const PlacedPiece& built = state().plot_pieces.at(plot).begin()->second;
    EXPECT_EQ(std::tie(built.type, built.ax, built.az), std::make_tuple(floor, std::uint8_t{15}, std::uint8_t{25}));
    const std::int64_t built_id = built.id;

    // After the correction the prediction agrees again all the way along a
    // further walk.
    ASSERT_TRUE(play_for(WALK, 60));
    ASSERT_TRUE(play_for(STAND, 30));
    EXPECT_EQ(state().own.mispredictions, 1u);
    EXPECT_EQ(state().snapshots.decode_failures, 0u);
    EXPECT_FALSE(disconnect_reason_text(state()).has_value());

    // The server stops: the session hears why.
    server_->stop();
    ASSERT_TRUE(play_until(STAND, [&] { return disconnect_reason_text(state()).has_value(); }));
    EXPECT_EQ(disconnect_reason_text(state()), std::optional<std::string>("DisconnectedByServer"));

    // The stored world: the floor's row under the id the session holds, and
    // the player where the session last predicted it.
    Result<Database> db = open_database(db_path(), DatabaseAccess::read_only);
    ASSERT_TRUE(db.ok()) << db.error();
    Result<std::optional<AccountRecord>> ana = find_account(*db, "ana");
    ASSERT_TRUE(ana.ok() && ana->has_value());
    Result<std::vector<StoredPiece>> pieces = load_plot_pieces(*db);
    ASSERT_TRUE(pieces.ok()) << pieces.error();
    ASSERT_EQ(pieces->size(), 1u);
    const StoredPiece& stored = pieces->front();
    EXPECT_EQ(stored.id, built_id);
    EXPECT_EQ(stored.account, (*ana)->id);
    EXPECT_EQ(stored.kind, "piso_pedra");
    EXPECT_EQ(stored.ax, 15);
    EXPECT_EQ(stored.az, 25);
    ASSERT_TRUE((*ana)->position.has_value());
    EXPECT_EQ((*ana)->position->x, state().own.current.x);
    EXPECT_EQ((*ana)->position->feet_y, state().own.current.feet);
    EXPECT_EQ((*ana)->position->z, state().own.current.z);
}

INSTANTIATE_TEST_SUITE_P(Links, HostedSession, ::testing::Values(Link::Clean, Link::Poor), [](const auto& info) {
    return info.param == Link::Clean ? "Clean" : "TenPercentLossAnd100ms";
});

}  // namespace
}  // namespace ilvo
