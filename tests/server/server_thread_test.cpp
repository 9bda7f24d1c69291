/*
 * Runs the real server on its own thread over loopback UDP through HostedServer and watches its
 * console output. A global environment points ILVO_HOME at the build tree before any test, so game
 * files resolve there. The fixture gives each test a temporary database, port 0 and two bots, and
 * tests wait on console lines because the server runs independently. One test covers start,
 * connection, a stop that saves, and a restart that finds the stored world and refuses a second
 * server on its database; the other covers a login, a refused forged proof and a player leaving.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "../support/polling.h"
#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "db/accounts.h"
#include "db/resource_nodes.h"
#include "hosted_server.h"
#include "items/game_files.h"
#include "net/enet_client.h"
#include "protocol/login.h"
#include "server/server.h"

namespace ilvo {
namespace {

using test::HostedServer;
using test::WAIT_LIMIT;

// The build tree is a runnable game-files directory: the shipped catalogues
// and the generated assets. The program finds it through ILVO_HOME, set
// before any test can resolve it.
class BuildTreeGameFiles : public ::testing::Environment {
public:
    // The last argument 1 overwrites any ILVO_HOME already set.
    void SetUp() override { setenv("ILVO_HOME", ILVO_GAME_FILES, 1); }
};
// gtest owns the registered environment and runs its SetUp before the first test; the pointer only
// makes registration happen at static initialisation.
const ::testing::Environment* const game_files = ::testing::AddGlobalTestEnvironment(new BuildTreeGameFiles);

bool has_line_starting(const ConsoleCapture& console, std::string_view start) {
    for (const ConsoleLine& line : console.lines()) {
        if (line.text.starts_with(start)) return true;
    }
    return false;
}

class ServerThread : public ::testing::Test {
protected:
    ServerConfig config() const {
        ServerConfig config = default_server_config();
        config.db_path = (dir_.path() / "server.db").string();
        // Port 0 lets the system choose; tests read the bound port back from the hosted server.
        config.port = 0;
        config.bots = 2;
        return config;
    }

    // The program's own, but with no route looked for: the server is
    // reachable on the loopback address alone.
    static ServerDeps deps() {
        ServerDeps deps = system_server_deps();
        // An empty result means no LAN address, so the start-up line's reachable list names only
        // 127.0.0.1.
        deps.find_lan_address = [] { return std::optional<IpAddress>(); };
        return deps;
    }

    bool wait_for_line(std::string_view start) {
        // The step does nothing because the server thread prints by itself; this only rechecks the
        // console until the line shows or WAIT_LIMIT passes.
        return test::poll_until([] {}, [&] { return has_line_starting(console_, start); }, WAIT_LIMIT);
    }

    // The lines of the server itself, without those of the world generator and
    // loader between "generating world" and "database", and without a
    // statistics line, which a slow machine may print on the real clock.
    std::vector<std::string> server_lines() const {
        std::vector<std::string> lines;
        bool generating = false;
        for (const std::string& text : console_.texts(Stream::out)) {
            // The order of the three checks keeps both boundary lines: the database line clears
            // the flag before the test, and the generating line is pushed before the flag is set;
            // statistics lines are dropped anywhere.
            if (text.starts_with("[server] database")) generating = false;
            if (!generating && !text.starts_with("[server] tick ")) lines.push_back(text);
            if (text == "[server] generating world...") generating = true;
        }
        return lines;
    }

    test::TempDir dir_;
    ConsoleCapture console_;
};

TEST_F(ServerThread, RunsOverUdpFromStartToStopAndAgainOnTheStoredWorld) {
    ASSERT_EQ(game_files_dir(), ILVO_GAME_FILES);
    std::uint16_t port = 0;
    {
        // The scope ends this server before its output and database are checked.
        HostedServer server(config(), deps());
        const std::optional<std::uint16_t> bound = server.port();
        ASSERT_TRUE(bound);
        port = *bound;
        // The spawned line follows the listening line, so once it shows the port is bound.
        ASSERT_TRUE(wait_for_line("[server] spawned"));
        Result<std::unique_ptr<EnetClient>> client =
            EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, port}, 7, "ana");
        ASSERT_TRUE(client.ok()) << client.error();
        const auto step = [&] { ASSERT_TRUE((*client)->update(std::chrono::milliseconds(1)).ok()); };
        ASSERT_TRUE(test::poll_until(
            step, [&] { return (*client)->is_connected(); }, WAIT_LIMIT));

        // Stopping ends the connection from the server side, which the client reports as
        // DisconnectedByServer.
        server.stop();
        ASSERT_TRUE(test::poll_until(
            step, [&] { return (*client)->disconnect_reason().has_value(); }, WAIT_LIMIT));
        EXPECT_EQ((*client)->disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    }
    std::string first_world_line;
    // Keeps the last "[game] " line, to look for it again on the restart.
    for (const std::string& line : console_.texts(Stream::out)) {
        if (line.starts_with("[game] ")) first_world_line = line;
    }
    const std::vector<std::string> expected{
        fmt::format("Game files: {}", ILVO_GAME_FILES),
        "[server] generating world...",
        fmt::format("[server] database: {}", config().db_path),
        fmt::format("[server] listening on UDP {0} (reachable as [127.0.0.1:{0}]), 128 max players, 60 Hz sim, 30 Hz "
                    "snapshots",
                    port),
        "[server] spawned 2 bots",
        "[server] stopped",
    };
    EXPECT_EQ(server_lines(), expected);
    EXPECT_TRUE(has_line_starting(console_, "Scene: "));
    EXPECT_TRUE(console_.texts(Stream::err).empty());

    // The stop saved the world, and let go of the database.
    std::size_t stored_nodes = 0;
    {
        // Read-only open succeeds after the stopped server let go of the file; stored node amounts
        // show the stop saved the world.
        Result<Database> db = open_database(config().db_path, DatabaseAccess::read_only);
        ASSERT_TRUE(db.ok()) << db.error();
        Result<std::map<std::uint32_t, StoredNodeAmount>> nodes = load_resource_nodes(*db);
        ASSERT_TRUE(nodes.ok()) << nodes.error();
        stored_nodes = nodes->size();
    }
    EXPECT_GT(stored_nodes, 0u);

    console_.clear();
    HostedServer again(config(), deps());
    ASSERT_TRUE(wait_for_line("[server] spawned"));
    // The restart prints the same world line as the first run, loading from the stored world.
    EXPECT_TRUE(has_line_starting(console_, first_world_line)) << first_world_line;

    // While it runs, the database is its own: another server on it refuses.
    ServerConfig rival = config();
    // Same database path as the running server, so this thread ends with the DATABASE_IN_USE fatal
    // line.
    HostedServer refused(rival, deps());
    ASSERT_TRUE(wait_for_line("[server] fatal: "));
    refused.stop();
    EXPECT_EQ(console_.texts(Stream::err),
              std::vector<std::string>{fmt::format("[server] fatal: open {}: {}", rival.db_path, DATABASE_IN_USE)});
    again.stop();
    // The surviving server still prints its stop line last.
    EXPECT_EQ(console_.texts(Stream::out).back(), "[server] stopped");
}

// Over real UDP: a client session logs in with a new name, a forged proof
// is refused and its connection ended, and the player's leaving is seen.
TEST_F(ServerThread, PlayersLogInOverUdpAndAForgedProofIsRefused) {
    HostedServer server(config(), deps());
    const std::optional<std::uint16_t> port = server.port();
    ASSERT_TRUE(port);
    ASSERT_TRUE(wait_for_line("[server] spawned"));
    const auto connect = [&](ClientId id, std::string_view name) {
        return EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, *port}, id, name);
    };

    Result<std::unique_ptr<EnetClient>> ana_link = connect(7, "Ana");
    ASSERT_TRUE(ana_link.ok()) << ana_link.error();
    // Logs in as Ana with key 1, against an empty scene's collision world, on the steady clock.
    test::TestSession ana(std::move(*ana_link), "Ana", test::key_of(1), build_collision_world(SceneLayout{}),
                          test::TestSession::ClockKind::Steady);
    // Steps the session until it leaves the connecting and login phases; the next line requires it
    // to be in game.
    ASSERT_TRUE(test::poll_until(
        [&] { ASSERT_TRUE(ana.frame().ok()); },
        [&] { return ana.state().phase != SessionPhase::Connecting && ana.state().phase != SessionPhase::LoggingIn; },
        WAIT_LIMIT));
    ASSERT_EQ(ana.state().phase, SessionPhase::InGame) << ana.state().refusal;
    EXPECT_EQ(ana.state().own.slot, std::optional<std::uint16_t>(2)) << "after the two bots";
    // The challenge, then the join: two bots' plots before the own one and
    // the two bots' PlayerInfo last. The catalogues take a few packets.
    const std::vector<int> expected{5, 1, 8, 22, 33, 9, 34, 16, 16, 16, 12, 2, 2};
    ASSERT_TRUE(test::poll_until([&] { ASSERT_TRUE(ana.frame().ok()); },
                                 [&] { return ana.received().size() >= expected.size(); }, WAIT_LIMIT));
    std::vector<int> tags;
    // The first byte of each message is its tag; only the first expected.size() are compared,
    // since more may arrive during polling.
    for (const Message& message : ana.received()) tags.push_back(message.at(0));
    ASSERT_GE(tags.size(), expected.size());
    tags.resize(expected.size());
    EXPECT_EQ(tags, expected);
    // Ana's join names slot #2 and her loopback address.
    ASSERT_TRUE(wait_for_line("[server] Ana joined as #2 from Some(127.0.0.1:"));

    Result<std::unique_ptr<EnetClient>> forger = connect(8, "Bia");
    ASSERT_TRUE(forger.ok()) << forger.error();
    // A bare client drives the login by hand so the proof can be forged.
    EnetClient& raw = **forger;
    std::vector<Message> replies;
    const auto pump = [&] {
        ASSERT_TRUE(raw.update(std::chrono::milliseconds(1)).ok());
        while (std::optional<Message> message = raw.receive(NetChannel::Reliable)) replies.push_back(*message);
    };
    ASSERT_TRUE(test::poll_until(
        pump, [&] { return raw.is_connected(); }, WAIT_LIMIT));
    // Asks for the name Bia with key 2's public key; the first reply is the challenge.
    raw.send(NetChannel::Reliable, encode_login_request("Bia", test::key_of(2).public_key()));
    raw.send_packets();
    ASSERT_TRUE(test::poll_until(
        pump, [&] { return !replies.empty(); }, WAIT_LIMIT));
    const std::optional<LoginChallengeBytes> challenge = decode_login_challenge(replies.at(0));
    ASSERT_TRUE(challenge.has_value());
    // The proof is signed with key 3, not the announced key, so the server refuses it with
    // SIGNATURE_INVALID and disconnects.
    raw.send(NetChannel::Reliable, encode_login_proof(test::key_of(3), *challenge, "Bia"));
    raw.send_packets();
    ASSERT_TRUE(test::poll_until(
        pump, [&] { return raw.disconnect_reason().has_value(); }, WAIT_LIMIT));
    // Exactly the challenge and the refusal arrived before the disconnect.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(decode_login_refused(replies[1]), SIGNATURE_INVALID);
    EXPECT_EQ(raw.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});

    ClientConnection& link = *ana.state().connection;
    // Ana leaves herself; the poll keeps her link updated so the disconnect goes out and the
    // server logs the reason.
    link.disconnect();
    ASSERT_TRUE(test::poll_until([&] { (void)link.update(std::chrono::milliseconds(1)); },
                                 [&] { return has_line_starting(console_, "[server] Ana (#2) left: "); }, WAIT_LIMIT));
    EXPECT_TRUE(has_line_starting(console_, "[server] Ana (#2) left: DisconnectedByClient"));
    server.stop();
    // After the stop the file opens read-only, to show the refused name created no account.
    Result<Database> db = open_database(config().db_path, DatabaseAccess::read_only);
    ASSERT_TRUE(db.ok()) << db.error();
    Result<std::optional<AccountRecord>> bia = find_account(*db, "Bia");
    ASSERT_TRUE(bia.ok()) << bia.error();
    EXPECT_FALSE(bia->has_value()) << "a refused name is not taken";
}

}  // namespace
}  // namespace ilvo
