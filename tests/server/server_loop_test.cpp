/*
 * Drives the server's real loop on the fixture's fake clock and measures it through the connection
 * layer's hooks. A hook records when each tick begins, moves time forward to stand for slow work,
 * and sets the shutdown flag, so the loop's timing, its step order and its statistics line can be
 * checked exactly. The later tests inject a transport error, a failing final save or a thrown
 * exception, and check what the stop leaves in the console and in the database.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../support/session_driver.h"
#include "db/accounts.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using test::ServerTest;

// Adds tick counting on top of ServerTest; tick_starts is cleared only by a test, so the counts
// given to run_ticks add up across calls.
class ServerLoop : public ServerTest {
protected:
    // Runs the loop until `ticks` ticks have begun since the test started
    // counting; the flag is set from inside the last one, so the loop ends
    // after finishing it.
    void run_ticks(Server& server, std::size_t ticks) {
        const ShutdownFlag stop = make_shutdown_flag();
        const auto on_update = hooks_.on_update;
        // The previous hook is copied into the lambda because hooks_.on_update is overwritten
        // here; a reference to it would make the new hook call itself. The start is recorded
        // before the test's own hook runs, so that hook sees the current tick already counted.
        hooks_.on_update = [&, on_update] {
            tick_starts.push_back(clock_->now());
            if (on_update) on_update();
            if (tick_starts.size() == ticks) stop->store(true);
        };
        run_loop(server, stop);
        // Put back so that the test's hook runs alone once this loop is over.
        hooks_.on_update = on_update;
    }

    // When each tick began, from the loop's start.
    std::vector<nanoseconds> offsets(Instant start) const {
        std::vector<nanoseconds> result;
        // Offsets from the loop's start rather than instants, so the expected values can be
        // written as multiples of TICK_DURATION.
        for (const Instant at : tick_starts) result.push_back(at - start);
        return result;
    }

    std::vector<Instant> tick_starts;
};

TEST_F(ServerLoop, TicksKeepToTheScheduleAndCatchUpAfterALateOne) {
    constexpr nanoseconds T = TICK_DURATION;
    struct Case {
        const char* what;
        nanoseconds third_tick_takes;
        std::vector<nanoseconds> starts;
    };
    // With T about 16.67 ms, a third tick that takes 30 ms ends at 2T + 30 = 63.3 ms, past 3T = 50
    // ms and before 4T = 66.7 ms: the next tick starts at once and 4T is met. A 300 ms stall ends
    // far past every slot, so the ticks after it are spaced by T from the stall's end.
    const Case cases[] = {
        {"quick ticks: one every 16.666667 ms", nanoseconds(0), {0 * T, 1 * T, 2 * T, 3 * T, 4 * T, 5 * T}},
        {"a 30 ms tick: the next runs at once, then the schedule is met again",
         milliseconds(30),
         {0 * T, 1 * T, 2 * T, 2 * T + milliseconds(30), 4 * T, 5 * T}},
        {"a 300 ms stall: no burst of catch-up ticks, the schedule restarts",
         milliseconds(300),
         {0 * T, 1 * T, 2 * T, 2 * T + milliseconds(300), 3 * T + milliseconds(300), 4 * T + milliseconds(300)}},
    };
    for (const Case& c : cases) {
        // Each case starts its own server on a database of its own, so no case sees what an
        // earlier one stored.
        const test::TempDir dir;
        ServerConfig config = this->config();
        config.db_path = (dir.path() / "server.db").string();
        Server& server = start(config);
        const Instant start = clock_->now();
        tick_starts.clear();
        hooks_.on_update = [&] {
            // The size is 3 during the third tick, which begins at 2T, because the wrapper in
            // run_ticks records the start before calling this hook.
            if (tick_starts.size() == 3) clock_->advance(c.third_tick_takes);
        };
        run_ticks(server, 6);
        EXPECT_EQ(offsets(start), c.starts) << c.what;
        EXPECT_EQ(server.schedule.count, 6u) << c.what;
        // Cleared before the server goes, so the next case does not start with this case's hook,
        // which refers to c.
        hooks_ = {};
        server_.reset();
    }
}

// The steps of one tick as they run, with the connection layer's own update
// and send among them to show that the steps do what their names say.
TEST_F(ServerLoop, ATickRunsItsStepsInTheTickOrder) {
    Server& server = start();
    std::vector<std::string> steps;
    // The server reports each step's name through watch_steps; the hook markers show where the
    // layer's own update and send fall among them.
    server.watch_steps = [&](std::string_view step) { steps.emplace_back(step); };
    hooks_.on_update = [&] { steps.emplace_back("(the connection layer moves on)"); };
    hooks_.on_send = [&] { steps.emplace_back("(the queued packets leave)"); };
    run_tick(server);
    const std::vector<std::string> tick_order = {
        "update_connections",
        "(the connection layer moves on)",
        "handle_connections",
        "read_tick_time",
        "take_client_messages",
        "run_social_actions",
        "run_hand_work",
        "run_machines",
        "refresh_machine_views",
        "refresh_skills",
        "replicate_ground_items",
        "run_piece_checks",
        "replicate_plots",
        "sim_start",
        "regrow_nodes",
        "autosave",
        "move_bodies",
        "count_tick",
        "build_snapshots",
        "send_start",
        "send_packets",
        "(the queued packets leave)",
        "account_and_report",
    };
    EXPECT_EQ(steps, tick_order);
}

// Client 13 is counted as logged in without a connection, so it is one of the three clients but
// gives no figures; the per-client rate 40 is the total 120 divided by all three.
TEST_F(ServerLoop, TheStatisticsLineComesEveryFiveSeconds) {
    ServerConfig config = this->config();
    config.bots = 2;
    Server& server = start(config);
    // Three logged-in clients, one of which has no figures to give.
    logged_in_client(11, 2);
    logged_in_client(12, 3);
    server.players.logged_in[13] = 4;
    network().set_stats(11, ConnectionStats{0.05, 0.02, 10000.0, 2000.0});
    network().set_stats(12, ConnectionStats{0.03, 0.0, 5000.0, 1000.0});
    // Every tick spends 2 ms taking in and 1 ms sending.
    hooks_.on_update = [&] { clock_->advance(milliseconds(2)); };
    hooks_.on_send = [&] { clock_->advance(milliseconds(1)); };
    console_.clear();

    // The 301st tick is the first to end 5 s after the start.
    run_ticks(server, 300);
    EXPECT_TRUE(out().empty());
    run_ticks(server, 301);
    const std::string line =
        "[server] tick {}: 3 clients + 2 bots | tick 3.00 ms avg / 3.00 ms max (transport 3.00, sim 0.00, snapshot "
        "build 0.00, of transport: send 1.00) | out 120 kbit/s total (40/client) in 24 kbit/s | rtt 27 ms loss 0.7% | "
        "snapshot 0 B, 0.0 players/pkt, 0 budget-limited | 214 free plots";
    EXPECT_EQ(out(), std::vector<std::string>{fmt::format(fmt::runtime(line), 301)});
    // Printing the line starts a new window of statistics.
    EXPECT_EQ(server.stats.stats.ticks, 0u) << "a fresh window";

    // The next window is as long again.
    run_ticks(server, 600);
    EXPECT_EQ(out().size(), 1u);
    run_ticks(server, 601);
    EXPECT_EQ(out(),
              (std::vector<std::string>{fmt::format(fmt::runtime(line), 301), fmt::format(fmt::runtime(line), 601)}));
}

TEST_F(ServerLoop, ATransportErrorIsPrintedAndTheTickGoesOn) {
    Server& server = start();
    // The failure is returned from every update; each tick prints it and goes on, so two ticks
    // give two lines and are both counted.
    hooks_.update_error = "receiving on the UDP socket failed";
    console_.clear();
    run_ticks(server, 2);
    EXPECT_EQ(err(), (std::vector<std::string>{"[server] transport error: receiving on the UDP socket failed",
                                               "[server] transport error: receiving on the UDP socket failed"}));
    EXPECT_EQ(server.schedule.count, 2u);
}

TEST_F(ServerLoop, StoppingSavesEveryPlayerAndTheWorldThenDisconnectsEverybody) {
    std::int64_t ana = 0;
    std::int64_t bia = 0;
    {
        Result<Database> db = open_database(db_path(), DatabaseAccess::sole_writer);
        ASSERT_TRUE(db.ok()) << db.error();
        ana = *create_account(*db, "Ana", PublicKey{1}, 1);
        bia = *create_account(*db, "Bia", PublicKey{2}, 1);
    }
    ServerConfig config = this->config();
    config.bots = 1;
    Server& server = start(config);
    const auto human = [&](std::uint16_t index, ClientId client, std::int64_t account, float x) {
        // The pose's height 11.7 comes back from the store below as feet at 10.0, 1.7 lower.
        PlayerSlot slot = new_player_slot(index, Occupant::human(client), MoveState{x, 11.7f, 5.0f, 10.0f}, {});
        slot.account = account;
        server.players.slots[index] = slot;
        logged_in_client(client, index);
    };
    human(1, 21, ana, 100.0f);
    human(2, 22, bia, -100.0f);
    server.world.nodes[2].amount = 1.5f;
    // One hour later than the accounts' creation; this time is what the save stores as the skills'
    // check time and the logout.
    clock_->unix_ = test::TEST_NOW + 3600;
    console_.clear();

    run_ticks(server, 3);
    EXPECT_EQ(server.schedule.count, 3u) << "the tick under way when the flag was set is finished";
    stop_server(server);

    EXPECT_EQ(out(), std::vector<std::string>{"[server] stopped"});
    EXPECT_TRUE(err().empty());
    for (const auto& client : clients_) {
        EXPECT_FALSE(client->is_connected());
        EXPECT_EQ(client->disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    }
    server_.reset();

    Result<Database> db = open_database(db_path(), DatabaseAccess::read_only);
    ASSERT_TRUE(db.ok()) << db.error();
    for (const auto& [name, x] : {std::pair{"ana", 100.0f}, std::pair{"bia", -100.0f}}) {
        Result<std::optional<AccountRecord>> record = find_account(*db, name);
        ASSERT_TRUE(record.ok() && record->has_value()) << name;
        ASSERT_TRUE((*record)->position.has_value()) << name;
        EXPECT_EQ((*record)->position->x, x) << name;
        EXPECT_FLOAT_EQ((*record)->position->feet_y, 10.0f) << name;
        // The first tick decays everybody's skills, up to its time.
        EXPECT_EQ((*record)->skills, fmt::format("checked {}\n", test::TEST_NOW + 3600)) << name;
        EXPECT_EQ((*record)->last_logout, test::TEST_NOW + 3600) << name;
    }
    Result<std::map<std::uint32_t, StoredNodeAmount>> nodes = load_resource_nodes(*db);
    ASSERT_TRUE(nodes.ok()) << nodes.error();
    ASSERT_EQ(nodes->size(), 3u);
    // Three ticks of regrowth.
    EXPECT_EQ(nodes->at(2).amount, 1.5f + 1.0f / 3600.0f + 1.0f / 3600.0f + 1.0f / 3600.0f);
    EXPECT_EQ(nodes->at(2).updated, test::TEST_NOW + 3600);
}

TEST_F(ServerLoop, AFinalSaveThatFailsIsReportedAndTheStopGoesOn) {
    Server& server = start();
    PlayerSlot slot = new_player_slot(0, Occupant::human(5), {}, {});
    slot.account = 1;
    server.players.slots[0] = slot;
    logged_in_client(5, 0);
    // With the table gone the final save fails; the stop still prints its last line and
    // disconnects the client.
    ASSERT_TRUE(server.world.db.execute("DROP TABLE accounts").ok());
    console_.clear();
    stop_server(server);
    ASSERT_FALSE(err().empty());
    EXPECT_EQ(err().front(), "[db] final save: no such table: accounts");
    EXPECT_EQ(out(), std::vector<std::string>{"[server] stopped"});
    EXPECT_FALSE(clients_.front()->is_connected());
}

TEST_F(ServerLoop, AnExceptionInAStepEndsTheServerThreadOnly) {
    int updates = 0;
    hooks_.on_update = [&] {
        if (++updates == 3) throw std::runtime_error("the kiln table is broken");
    };
    // The third update throws out of a step; the thread prints the error as fatal and ends without
    // the "stopped" line.
    run_server_thread(config(), make_shutdown_flag(), deps());
    EXPECT_EQ(updates, 3);
    ASSERT_FALSE(err().empty());
    EXPECT_EQ(err().back(), "[server] fatal: the kiln table is broken");
    for (const std::string& line : out()) EXPECT_NE(line, "[server] stopped");

    // The server let go of its database on the way out.
    hooks_ = {};
    // A new server opening the same database shows the failed one released it.
    EXPECT_TRUE(start_server(config(), deps()).ok());
}

// A step that throws ends the thread without the rest of the stop, but
// after the stop's save: the player logged in over the in-memory layer is
// stored where it stands, and its logout time is the failure's, so its next
// login does not count the time it played as time offline.
TEST_F(ServerLoop, AnExceptionInAStepStillSavesThePlayersAndTheirLogoutTimes) {
    constexpr std::int64_t FAILED_AT = test::TEST_NOW + 3600;
    std::unique_ptr<test::TestSession> ana;
    int updates = 0;
    int updates_in_game = 0;
    hooks_.on_update = [&] {
        if (!ana) {
            // Made on the first update because network() is the layer the server created when it
            // started, which exists only from then on.
            ana = std::make_unique<test::TestSession>(std::make_unique<FakeClient>(network(), 7, "Ana"), "Ana",
                                                      test::key_of(1));
        }
        // Bounds the run if the login never completes.
        if (++updates > 300) throw std::runtime_error("Ana never got in");
        ASSERT_TRUE(ana->frame().ok());
        // Fails on the third tick in game, after the clock's Unix time is moved, so the saved
        // logout can only be FAILED_AT.
        if (ana->state().phase == SessionPhase::InGame && ++updates_in_game == 3) {
            clock_->unix_ = FAILED_AT;
            throw std::runtime_error("the kiln table is broken");
        }
    };
    run_server_thread(config(), make_shutdown_flag(), deps());
    ASSERT_FALSE(err().empty());
    EXPECT_EQ(err().back(), "[server] fatal: the kiln table is broken");
    for (const std::string& line : out()) EXPECT_NE(line, "[server] stopped");
    // The client goes before the database is read.
    ana.reset();

    Result<Database> db = open_database(db_path(), DatabaseAccess::read_only);
    ASSERT_TRUE(db.ok()) << db.error();
    Result<std::optional<AccountRecord>> record = find_account(*db, "Ana");
    ASSERT_TRUE(record.ok() && record->has_value());
    EXPECT_EQ((*record)->last_logout, FAILED_AT);
    EXPECT_TRUE((*record)->position.has_value());
}

TEST_F(ServerLoop, AFlagSetBeforeTheFirstTickStopsAtOnce) {
    const ShutdownFlag stop = make_shutdown_flag();
    stop->store(true);
    int updates = 0;
    hooks_.on_update = [&] { ++updates; };
    // With the flag already set no tick runs, so the layer is never updated, yet the server
    // returns success and prints "stopped" last.
    EXPECT_TRUE(run_server(config(), stop, deps()).ok());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(out().back(), "[server] stopped");
}

}  // namespace
}  // namespace ilvo
