#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "../support/polling.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "db/resource_nodes.h"
#include "items/game_files.h"
#include "net/enet_client.h"
#include "server/server.h"

namespace ilvo {
namespace {

// The build tree is a runnable game-files directory: the shipped catalogues
// and the generated assets. The program finds it through ILVO_HOME, set
// before any test can resolve it.
class BuildTreeGameFiles : public ::testing::Environment {
public:
    void SetUp() override { setenv("ILVO_HOME", ILVO_GAME_FILES, 1); }
};
const ::testing::Environment* const game_files = ::testing::AddGlobalTestEnvironment(new BuildTreeGameFiles);

// Generating the city takes a while on a slow or instrumented build.
constexpr std::chrono::seconds WAIT_LIMIT{60};

// A UDP port nothing is bound to just now.
std::uint16_t free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool has_line_starting(const ConsoleCapture& console, std::string_view start) {
    for (const ConsoleLine& line : console.lines()) {
        if (line.text.starts_with(start)) return true;
    }
    return false;
}

// The server on its own thread, as the program's --host starts it.
class HostedServer {
public:
    explicit HostedServer(const ServerConfig& config)
        : stop_(make_shutdown_flag()), thread_([config, stop = stop_] { run_server_thread(config, stop); }) {}
    ~HostedServer() { stop(); }
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    void stop() {
        stop_->store(true);
        if (thread_.joinable()) thread_.join();
    }

private:
    ShutdownFlag stop_;
    std::thread thread_;
};

class ServerThread : public ::testing::Test {
protected:
    ServerConfig config() const {
        ServerConfig config = default_server_config();
        config.db_path = (dir_.path() / "server.db").string();
        config.port = port_;
        // Announced as given: no route is looked for.
        config.public_addresses = {{IpAddress::v4(127, 0, 0, 1), port_}};
        config.bots = 2;
        return config;
    }

    bool wait_for_line(std::string_view start) {
        return test::poll_until([] {}, [&] { return has_line_starting(console_, start); }, WAIT_LIMIT);
    }

    // The lines of the server itself, without those of the world generator and
    // loader between "generating world" and "database", and without a
    // statistics line, which a slow machine may print on the real clock.
    std::vector<std::string> server_lines() const {
        std::vector<std::string> lines;
        bool generating = false;
        for (const std::string& text : console_.texts(Stream::out)) {
            if (text.starts_with("[server] database")) generating = false;
            if (!generating && !text.starts_with("[server] tick ")) lines.push_back(text);
            if (text == "[server] generating world...") generating = true;
        }
        return lines;
    }

    test::TempDir dir_;
    std::uint16_t port_ = free_udp_port();
    ConsoleCapture console_;
};

TEST_F(ServerThread, RunsOverUdpFromStartToStopAndAgainOnTheStoredWorld) {
    ASSERT_EQ(game_files_dir(), ILVO_GAME_FILES);
    {
        HostedServer server(config());
        ASSERT_TRUE(wait_for_line("[server] spawned"));
        Result<std::unique_ptr<EnetClient>> client =
            EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, port_}, 7, "ana");
        ASSERT_TRUE(client.ok()) << client.error();
        const auto step = [&] { ASSERT_TRUE((*client)->update(std::chrono::milliseconds(1)).ok()); };
        ASSERT_TRUE(test::poll_until(
            step, [&] { return (*client)->is_connected(); }, WAIT_LIMIT));

        server.stop();
        ASSERT_TRUE(test::poll_until(
            step, [&] { return (*client)->disconnect_reason().has_value(); }, WAIT_LIMIT));
        EXPECT_EQ((*client)->disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    }
    std::string first_world_line;
    for (const std::string& line : console_.texts(Stream::out)) {
        if (line.starts_with("[game] ")) first_world_line = line;
    }
    const std::vector<std::string> expected{
        fmt::format("Game files: {}", ILVO_GAME_FILES),
        "[server] generating world...",
        fmt::format("[server] database: {}", config().db_path),
        fmt::format("[server] listening on UDP {0} (reachable as [127.0.0.1:{0}]), 128 max players, 60 Hz sim, 30 Hz "
                    "snapshots",
                    port_),
        "[server] spawned 2 bots",
        "[server] stopped",
    };
    EXPECT_EQ(server_lines(), expected);
    EXPECT_TRUE(has_line_starting(console_, "Scene: "));
    EXPECT_TRUE(console_.texts(Stream::err).empty());

    // The stop saved the world, and let go of the database.
    std::size_t stored_nodes = 0;
    {
        Result<Database> db = open_database(config().db_path);
        ASSERT_TRUE(db.ok()) << db.error();
        Result<std::map<std::uint32_t, StoredNodeAmount>> nodes = load_resource_nodes(*db);
        ASSERT_TRUE(nodes.ok()) << nodes.error();
        stored_nodes = nodes->size();
    }
    EXPECT_GT(stored_nodes, 0u);

    console_.clear();
    HostedServer again(config());
    ASSERT_TRUE(wait_for_line("[server] spawned"));
    EXPECT_TRUE(has_line_starting(console_, first_world_line)) << first_world_line;

    // While it runs, the database is its own: another server on it refuses.
    ServerConfig rival = config();
    rival.port = free_udp_port();
    HostedServer refused(rival);
    ASSERT_TRUE(wait_for_line("[server] fatal: "));
    refused.stop();
    EXPECT_EQ(console_.texts(Stream::err),
              std::vector<std::string>{fmt::format("[server] fatal: open {}: {}", rival.db_path, DATABASE_IN_USE)});
    again.stop();
    EXPECT_EQ(console_.texts(Stream::out).back(), "[server] stopped");
}

}  // namespace
}  // namespace ilvo
