/*
 * Starts the server through the ServerTest fixture and checks what start-up prints, how it fills
 * slots, schedule and bots, and how it fails. Expected output splices the server's own lines
 * around the loader's lines, which world_loading_lines gathers by running the loader alone on an
 * in-memory database. Failure cases run the thread entry point and read its last error line. The
 * last test stops a server and starts another on the same database to see the world and an account
 * come back.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>

#include "../support/polling.h"
#include "db/accounts.h"
#include "game/plot_assignment.h"
#include "items/item_catalog.h"
#include "net/enet_client.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::ServerTest;

// What the world loader prints for the shipped catalogues, an empty
// database and the small city's three nodes.
std::vector<std::string> world_loading_lines() {
    // The capture collects the console lines printed while it lives, so the texts returned are
    // just the loader's output.
    const ConsoleCapture capture;
    const std::filesystem::path data = std::filesystem::path(ILVO_SOURCE_DIR) / "data";
    Result<ItemTable> items = load_item_catalog((data / "items.toml").string());
    EXPECT_TRUE(items.ok());
    const Scene city = test::small_city("");
    // An in-memory database holds no stored world, like a fresh database file, so the loader
    // prints what it prints on a first start.
    EXPECT_TRUE(load_world(":memory:", std::move(*items), city.node_spots, data, test::TEST_NOW).ok());
    return capture.texts(Stream::out);
}

// Flattens the groups in order, so expected output is written as a fixed head, the loader's lines
// and a fixed tail.
std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ServerTest, PrintsItsStartUpLines) {
    // With a LAN address found, the reachable list names loopback first and then that address,
    // both on the default port 27020.
    lan_address_ = IpAddress::v4(10, 0, 0, 5);
    start();
    const std::vector<std::string> expected = lines({
        {fmt::format("Game files: {}", ILVO_SOURCE_DIR), "[server] generating world..."},
        world_loading_lines(),
        {fmt::format("[server] database: {}", db_path()),
         "[server] listening on UDP 27020 (reachable as [127.0.0.1:27020, 10.0.0.5:27020]), 128 max players, 60 "
         "Hz sim, 30 Hz snapshots"},
    });
    EXPECT_EQ(out(), expected);
    EXPECT_TRUE(err().empty());
}

TEST_F(ServerTest, NamesTheTestKitTheBotsAndTheConfiguredAddresses) {
    ServerConfig config = this->config();
    config.test_kit = true;
    config.bots = 3;
    // Zero max players is printed as 1 below, and of the 3 bots asked for only 1 spawns, so bots
    // are capped by the usable slots.
    config.max_players = 0;
    config.snapshot_hz = 300;
    config.port = 4000;
    // Configured public addresses replace the loopback and LAN entries in the reachable list, each
    // with its own port, while the server still listens on 4000.
    config.public_addresses = {{IpAddress::v4(203, 0, 113, 7), 4000}, {IpAddress::v4(198, 51, 100, 1), 4001}};
    lan_address_ = IpAddress::v4(10, 0, 0, 5);
    start(config);
    const std::vector<std::string> expected = lines({
        {fmt::format("Game files: {}", ILVO_SOURCE_DIR), "[server] generating world..."},
        world_loading_lines(),
        {fmt::format("[server] database: {}", db_path()), "[server] TEST KIT ON: every login gets building materials",
         "[server] listening on UDP 4000 (reachable as [203.0.113.7:4000, 198.51.100.1:4001]), 1 max players, 60 Hz "
         "sim, 300 Hz snapshots",
         "[server] spawned 1 bots"},
    });
    EXPECT_EQ(out(), expected);
}

TEST_F(ServerTest, SetsUpEmptySlotsAndTheScheduleFromNow) {
    const Instant started_at = clock_->now();
    ServerConfig config = this->config();
    // At the 60 Hz sim, 60 / 7 is about 8.57 and the expected ratio is 8, so it is rounded down.
    config.snapshot_hz = 7;
    Server& server = start(config);
    EXPECT_EQ(server.max_clients, 128u);
    EXPECT_EQ(server.ticks_per_snapshot, 8u);
    EXPECT_EQ(server.players.slots.size(), MAX_PLAYER_SLOTS);
    for (const PlayerSlot& slot : server.players.slots) EXPECT_FALSE(slot.occupied()) << slot.index;
    EXPECT_TRUE(server.players.logged_in.empty());
    EXPECT_EQ(server.schedule.count, 0u);
    // The first tick is due at the start moment, read from the fixture clock before start.
    EXPECT_EQ(server.schedule.next, started_at);
    EXPECT_EQ(server.stats.start, started_at);
    EXPECT_EQ(server.world.nodes.size(), 3u);
}

TEST_F(ServerTest, BotsTakeTheLowestSlotsAndAPlotEach) {
    ServerConfig config = this->config();
    config.bots = 4;
    Server& server = start(config);
    for (std::uint16_t i = 0; i < 4; ++i) {
        const PlayerSlot& slot = server.players.slots[i];
        ASSERT_EQ(slot.occupant, Occupant::bot()) << i;
        EXPECT_EQ(server.players.names[i], fmt::format("bot00{}", i));
        EXPECT_FALSE(slot.account.has_value()) << i;
        // Appearances are drawn from the random source in slot order, so bot i matches the i-th
        // seed.
        EXPECT_EQ(slot.appearance, random_appearance(test::nth_random_seed(i))) << "16 bytes of the random source";

        // Which plot a bot gets depends on the assignment, so the test looks up the one marked for
        // this bot rather than fixing it.
        const std::optional<std::uint16_t> plot = find_occupant_slot(server.world.plot_slots, PlotSlot::for_bot(i));
        ASSERT_TRUE(plot.has_value()) << i;
        // On an empty city the spawn is the centre of the plot.
        const PlotCorner& corner = server.world.plot_corners[*plot];
        // Adding 20 to the corner's x and z gives the plot centre, which find_spawn_point settles
        // onto the collision world.
        EXPECT_EQ(slot.pose, find_spawn_point(server.collision, corner.x + 20.0f, corner.z + 20.0f)) << i;

        ASSERT_TRUE(slot.wander.has_value()) << i;
        // The wander state is seeded from the bot index and its spawn pose, so recomputing it must
        // give the same generator state and first waypoint.
        const WanderState first = first_wander_state(i, slot.pose);
        EXPECT_EQ(slot.wander->rng, first.rng) << i;
        EXPECT_EQ(slot.wander->waypoint.x, first.waypoint.x) << i;
        EXPECT_EQ(slot.wander->waypoint.z, first.waypoint.z) << i;
        EXPECT_EQ(slot.wander->check.y, slot.pose.y) << i;
    }
    EXPECT_FALSE(server.players.slots[4].occupied());
    std::size_t held = 0;
    for (const PlotSlot& plot : server.world.plot_slots) held += plot.kind == PlotSlotKind::bot;
    EXPECT_EQ(held, 4u);
}

TEST_F(ServerTest, BotsAreKeptToTheUsableSlots) {
    // Each case starts a fresh server on its own database file, with the console cleared so out()
    // holds only that start.
    struct Case {
        const char* what;
        std::uint64_t max_players;
        std::uint64_t bots;
        std::size_t spawned;
        const char* line;
    };
    // 216 bots on 216 slots shows max_players may exceed the default 128; with no bots the spawned
    // line is omitted, so the listening line comes last.
    const Case cases[] = {
        {"more bots than usable slots", 5, 9, 5, "[server] spawned 5 bots"},
        {"every usable slot a bot", 216, 216, 216, "[server] spawned 216 bots"},
        {"no bots, no line", 128, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        ServerConfig config = this->config();
        config.db_path = (dir.path() / "server.db").string();
        config.max_players = c.max_players;
        config.bots = c.bots;
        console_.clear();
        Server& server = start(config);
        std::size_t bots = 0;
        for (const PlayerSlot& slot : server.players.slots) bots += slot.occupied();
        EXPECT_EQ(bots, c.spawned) << c.what;
        // A free slot must remain exactly when fewer bots spawned than max_clients; for 5 of 5 and
        // 216 of 216 none does.
        EXPECT_EQ(lowest_empty_slot(server.players, server.max_clients).has_value(), c.spawned < server.max_clients)
            << c.what;
        const std::vector<std::string> lines = out();
        if (c.line != nullptr) {
            EXPECT_EQ(lines.back(), c.line) << c.what;
        } else {
            EXPECT_TRUE(lines.back().starts_with("[server] listening")) << c.what;
        }
        // The highest bot slot, spawned - 1, carries the last name, e.g. bot004 for 5 bots; with
        // none, slot 0's name stays empty.
        EXPECT_EQ(server.players.names[c.spawned == 0 ? 0 : c.spawned - 1],
                  c.spawned == 0 ? "" : fmt::format("bot{:03}", c.spawned - 1))
            << c.what;
        server_.reset();
    }
}

// Holds a UDP port on the loopback address while it lives.
class HeldPort {
public:
    // Binding with sin_port left zero lets the system pick a free port, which getsockname reads
    // back in network byte order.
    HeldPort() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket frees the port; copying is deleted so the descriptor is closed only once.
    ~HeldPort() { ::close(fd_); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

TEST_F(ServerTest, EveryStartUpFailureEndsTheThreadWithItsLine) {
    // A plain file, so a database path beneath it cannot be opened.
    const std::string not_a_directory = dir_.write("notes.txt", "plain text");
    const HeldPort held;
    // A server already owns the usual database.
    start();

    struct Case {
        const char* what;
        // Changes the fixture's default config and deps before the thread runs; line is compared
        // with the last error line.
        std::function<void(ServerConfig&, ServerDeps&)> change;
        std::string line;
    };
    const test::TempDir empty_game_files;
    const Case cases[] = {
        {"a catalogue is missing",
         [&](ServerConfig& config, ServerDeps& deps) {
             // A separate database file keeps the running server's lock out of this case, leaving
             // the missing catalogue as its failure.
             config.db_path = (empty_game_files.path() / "other.db").string();
             deps.game_files = empty_game_files.path();
         },
         fmt::format("[server] fatal: {}/data/items.toml: No such file or directory",
                     empty_game_files.path().string())},
        {"the database cannot be opened",
         [&](ServerConfig& config, ServerDeps&) { config.db_path = not_a_directory + "/server.db"; },
         fmt::format("[server] fatal: open {}/server.db: unable to open database file", not_a_directory)},
        {"the database belongs to another server", [](ServerConfig&, ServerDeps&) {},
         fmt::format("[server] fatal: open {}: database is in use by another server", db_path())},
        {"the port is in use",
         [&](ServerConfig& config, ServerDeps& deps) {
             config.db_path = (dir_.path() / "third.db").string();
             config.port = held.port();
             // Real connections on loopback make the bind reach the held port; a third database
             // file keeps the lock out of the way.
             deps.open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1));
         },
         fmt::format("[server] fatal: bind UDP {}: Address already in use", held.port())},
    };
    for (const Case& c : cases) {
        ServerConfig config = this->config();
        ServerDeps deps = this->deps();
        c.change(config, deps);
        console_.clear();
        // The call returns once start-up fails, so its output can be read at once; a failed start
        // must print no stopped line.
        run_server_thread(config, make_shutdown_flag(), std::move(deps));
        ASSERT_FALSE(err().empty()) << c.what;
        EXPECT_EQ(err().back(), c.line) << c.what;
        for (const std::string& line : out()) EXPECT_NE(line, "[server] stopped") << c.what;
    }

    // The failed starts left nothing held: the files and port they took are free again.
    ServerConfig config = this->config();
    // third.db is the file the port case was given, so starting on it shows that case left no lock
    // behind.
    config.db_path = (dir_.path() / "third.db").string();
    EXPECT_TRUE(start_server(config, deps()).ok());
}

// Port 0 asks the system for a free port: the start-up line names the port
// it gave, and a client reaches the server there.
TEST_F(ServerTest, AnnouncesThePortTheSystemChoseForPortZero) {
    ServerConfig config = this->config();
    config.port = 0;
    ServerDeps deps = this->deps();
    // Real UDP connections on loopback, so the chosen port is a bound socket a client can reach.
    deps.open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1));
    Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
    ASSERT_TRUE(started.ok()) << started.error();
    Server& server = **started;

    unsigned announced = 0;
    // sscanf returns 1 only if the port number was read from the last line.
    ASSERT_EQ(std::sscanf(out().back().c_str(), "[server] listening on UDP %u", &announced), 1) << out().back();
    ASSERT_NE(announced, 0u);
    EXPECT_EQ(out().back(), fmt::format("[server] listening on UDP {0} (reachable as [127.0.0.1:{0}]), 128 max "
                                        "players, 60 Hz sim, 30 Hz snapshots",
                                        announced));
    Result<std::unique_ptr<EnetClient>> client = EnetClient::connect(
        {{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, static_cast<std::uint16_t>(announced)}, 7, "ana");
    ASSERT_TRUE(client.ok()) << client.error();
    EXPECT_TRUE(test::poll_until(
        [&] {
            ASSERT_TRUE((*client)->update(std::chrono::milliseconds(1)).ok());
            // No server thread runs here, so each poll step also runs one server tick to handle
            // the connection.
            run_tick(server);
        },
        [&] { return (*client)->is_connected(); }));
}

TEST_F(ServerTest, ASecondStartFindsTheStoredWorld) {
    std::int64_t account = 0;
    {
        // Created in its own scope so the sole-writer handle is closed before the server opens the
        // file.
        Result<Database> db = open_database(db_path(), DatabaseAccess::sole_writer);
        ASSERT_TRUE(db.ok()) << db.error();
        Result<std::int64_t> created = create_account(*db, "Ana", PublicKey{1}, test::TEST_NOW - 100);
        ASSERT_TRUE(created.ok()) << created.error();
        account = *created;
    }
    {
        Server& server = start();
        // Node 1 is drawn down to 3 while node 0 is untouched, to tell a stored amount from a full
        // one.
        server.world.nodes[1].amount = 3.0f;
        // A human in slot 5 tied to the stored account, holding 7 of item 0 at quality 40 in
        // inventory slot 2; the stop should write this back.
        PlayerSlot ana = new_player_slot(5, Occupant::human(77), MoveState{30.0f, 2.7f, -60.0f, 1.0f}, {});
        ana.account = account;
        ana.inventory[2] = ItemStack{.item = 0, .qty = 7, .uses = 0, .quality = 40};
        server.players.slots[5] = ana;
        // Stopping saves before the fixture's server is released, freeing the database for the
        // next start.
        stop_server(server);
        server_.reset();
    }
    Server& again = start();
    EXPECT_EQ(again.world.nodes[1].amount, 3.0f);
    EXPECT_EQ(again.world.nodes[0].amount, again.world.nodes[0].capacity);

    // Created as "Ana" and found as "ana", so lookup ignores case.
    Result<std::optional<AccountRecord>> stored = find_account(again.world.db, "ana");
    ASSERT_TRUE(stored.ok()) << stored.error();
    ASSERT_TRUE(stored->has_value());
    const AccountRecord& record = **stored;
    // The stored line holds the slot, the catalogue id of item 0, the quantity and the quality;
    // the zero uses do not appear.
    EXPECT_EQ(record.inventory, fmt::format("2 {} 7 40\n", again.world.item_table.items[0].id));
    ASSERT_TRUE(record.position.has_value());
    EXPECT_EQ(record.position->x, 30.0f);
    EXPECT_FLOAT_EQ(record.position->feet_y, 1.0f);
    // The logout time comes from the fixture clock, not the wall clock.
    EXPECT_EQ(record.last_logout, test::TEST_NOW);
}

}  // namespace
}  // namespace ilvo
