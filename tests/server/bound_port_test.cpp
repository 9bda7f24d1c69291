#include "server/bound_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "../support/listening_port.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using test::ServerTest;

// The whole server thread, started and stopped at once: the stop flag is set
// before its first tick.
class BoundPortTest : public ServerTest {
protected:
    std::optional<std::uint16_t> run_told(const ServerConfig& config, ServerDeps deps) {
        const ShutdownFlag stop = make_shutdown_flag();
        stop->store(true);
        BoundPort port;
        run_server_thread(config, stop, std::move(deps), port);
        // The thread body has returned, so the wait ends at once; should it
        // not, the test ends it.
        std::future<std::optional<std::uint16_t>> told = std::async(std::launch::async, [&] { return port.wait(); });
        const bool waited = told.wait_for(60s) == std::future_status::ready;
        port.ended();
        EXPECT_TRUE(waited) << "the wait outlived the server thread";
        return told.get();
    }
};

TEST_F(BoundPortTest, TellsThePortTheServerBoundOrThatItEndedWithout) {
    const test::TempDir no_game_files;
    struct Case {
        const char* what;
        std::function<void(ServerConfig&, ServerDeps&)> change;
        bool binds;
    };
    const Case cases[] = {
        {"a layer that knows no port of its own: the one asked for", [](ServerConfig&, ServerDeps&) {}, true},
        {"ENet on port 0: the port the system gave",
         [](ServerConfig& config, ServerDeps& deps) {
             config.port = 0;
             deps.open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1));
         },
         true},
        {"a start-up that fails before binding",
         [&](ServerConfig&, ServerDeps& deps) { deps.game_files = no_game_files.path(); }, false},
    };
    for (const Case& c : cases) {
        ServerConfig config = this->config();
        ServerDeps deps = this->deps();
        c.change(config, deps);
        console_.clear();
        const std::optional<std::uint16_t> told = run_told(config, std::move(deps));
        ASSERT_EQ(told.has_value(), c.binds) << c.what;
        if (!told) continue;
        EXPECT_NE(*told, 0) << c.what;
        EXPECT_EQ(told, test::listening_port(out())) << c.what;
    }
}

// The thread that started the server waits while the server starts; the
// wait is bounded here so that a fault fails the test instead of hanging it.
TEST(BoundPort, AWaitEndsWhenTheServerBindsOrEndsWithout) {
    struct Case {
        const char* what;
        std::function<void(BoundPort&)> server;
        std::optional<std::uint16_t> told;
    };
    const Case cases[] = {
        {"bound", [](BoundPort& port) { port.bound(40000); }, 40000},
        {"bound, then ended",
         [](BoundPort& port) {
             port.bound(40000);
             port.ended();
         },
         40000},
        {"ended without binding", [](BoundPort& port) { port.ended(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        BoundPort port;
        std::thread server([&] { c.server(port); });
        EXPECT_EQ(port.wait_for(60s), c.told) << c.what;
        server.join();
    }
}

TEST(BoundPort, AWaitWithALimitEndsWithoutAPortWhileTheServerStarts) {
    BoundPort port;
    EXPECT_EQ(port.wait_for(0ms), std::nullopt);
    port.bound(40000);
    EXPECT_EQ(port.wait_for(0ms), std::optional<std::uint16_t>(40000));
}

}  // namespace
}  // namespace ilvo
