/*
 * Tests check how parsed launch options pick a run mode, which server address each mode plans, how
 * the connect address is settled once an embedded server has bound or ended, and how address text
 * resolves to an IPv4 address and port. Most tests walk a table of cases through one call and
 * print each case's description on failure. Tests that look up "localhost" skip themselves when
 * this machine cannot resolve that name.
 */
#include "main/run_mode.h"
#include "main/server_address.h"
#include "server/bound_port.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

// Puts a program name in front as the first argument, so each case lists only its options.
LaunchOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "ilvo-world");
    return parse_launch_options(args, "tester");
}

// "localhost" comes from the machine's hosts file, which a bare system may
// lack: the lookup of names is then untestable here, and no fault of the game.
bool localhost_resolves() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const bool resolved = getaddrinfo("localhost", nullptr, &hints, &found) == 0;
    // The result list is freed only on success, because it is filled in only then.
    if (resolved) freeaddrinfo(found);
    return resolved;
}

constexpr const char* NO_LOCALHOST = "\"localhost\" does not resolve on this machine (no /etc/hosts?)";

TEST(RunMode, ChosenByTheOptionsInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        RunMode mode;
    };
    // The cases show an order of precedence: --connect beats --host, --host beats every offline
    // option, and any offline option beats the default server. A --pos with two numbers instead of
    // three falls back to the default server.
    const Case cases[] = {
        {"no arguments: the default server", {}, RunMode::DefaultServer},
        {"--connect", {"--connect", "10.0.0.1"}, RunMode::Connect},
        {"--connect wins over --host", {"--host", "--connect", "10.0.0.1:4000"}, RunMode::Connect},
        {"--connect wins over --offline", {"--offline", "--connect", "10.0.0.1"}, RunMode::Connect},
        {"--host", {"--host"}, RunMode::Host},
        {"--host wins over the offline options", {"--host", "--offline", "--pos", "1", "2", "3"}, RunMode::Host},
        {"--offline", {"--offline"}, RunMode::Offline},
        {"--showcase", {"--showcase"}, RunMode::Offline},
        {"--pos", {"--pos", "1", "2", "3"}, RunMode::Offline},
        {"--screenshot, even with an empty path", {"--screenshot"}, RunMode::Offline},
        {"--plot-pos is no offline option", {"--plot-pos", "1", "2", "3"}, RunMode::DefaultServer},
        {"--pos that was passed over", {"--pos", "1", "2"}, RunMode::DefaultServer},
    };
    for (const Case& c : cases) EXPECT_EQ(decide_run_mode(parse(c.args)), c.mode) << c.what;
}

TEST(RunMode, DefaultServerNeverResolves) {
    // A reserved top-level domain: no public host can answer for it.
    const std::string host(DEFAULT_SERVER_HOST);
    // Checking the length first keeps substr from throwing when the host is shorter than the
    // suffix.
    ASSERT_GT(host.size(), 8u);
    EXPECT_EQ(host.substr(host.size() - 8), ".invalid");
}

TEST(RunMode, ServerAddressOfEachMode) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::optional<NetAddress> address;
    };
    // The default port is 27020. A --connect address without a port takes 27020 even when --port
    // is given, as the 9 in the fourth case shows.
    const Case cases[] = {
        {"--host connects to the loopback on the chosen port",
         {"--host", "--port", "40000"},
         NetAddress{{127, 0, 0, 1}, 40000}},
        {"--host on the default port", {"--host"}, NetAddress{{127, 0, 0, 1}, 27020}},
        {"--connect with --host goes to the named server",
         {"--host", "--connect", "192.168.7.9:4100"},
         NetAddress{{192, 168, 7, 9}, 4100}},
        {"--connect without a port uses the default port, not --port",
         {"--connect", "10.1.2.3", "--port", "9"},
         NetAddress{{10, 1, 2, 3}, 27020}},
        {"offline has no server", {"--offline"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Result<std::optional<NetAddress>> address = server_address(parse(c.args));
        ASSERT_TRUE(address.ok()) << c.what << ": " << address.error();
        EXPECT_EQ(*address, c.address) << c.what;
    }
}

// The embedded server here has bound port 40000, or has ended without
// binding; only --host alone on port 0 waits for it.
TEST(RunMode, ConnectAddressOfEachMode) {
    // One record has bound port 40000 and the other has ended without binding, so each case can
    // choose the state it needs.
    BoundPort bound;
    bound.bound(40000);
    BoundPort ended;
    ended.ended();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const BoundPort* hosted;
        NetAddress planned;
        std::optional<NetAddress> address;  // none: the error
    };
    // Only --host with port 0 reads the hosted record: bound gives 40000, and ended gives the
    // error. A nonzero port is used as planned even if the server ended. With --connect, the named
    // server's port 0 is kept although bound holds 40000.
    const Case cases[] = {
        {"--host on port 0: the port the server bound",
         {"--host", "--port", "0"},
         &bound,
         {{127, 0, 0, 1}, 0},
         NetAddress{{127, 0, 0, 1}, 40000}},
        {"--host on port 0, the server ended without binding",
         {"--host", "--port", "0"},
         &ended,
         {{127, 0, 0, 1}, 0},
         std::nullopt},
        {"--host on a port: that port",
         {"--host", "--port", "5000"},
         &ended,
         {{127, 0, 0, 1}, 5000},
         NetAddress{{127, 0, 0, 1}, 5000}},
        {"--connect with --host on port 0: the named server",
         {"--host", "--port", "0", "--connect", "192.168.7.9:0"},
         &bound,
         {{192, 168, 7, 9}, 0},
         NetAddress{{192, 168, 7, 9}, 0}},
        {"--connect alone",
         {"--connect", "192.168.7.9:4100"},
         nullptr,
         {{192, 168, 7, 9}, 4100},
         NetAddress{{192, 168, 7, 9}, 4100}},
    };
    for (const Case& c : cases) {
        const Result<NetAddress> address = connect_address(parse(c.args), c.planned, c.hosted);
        // A case with no expected address expects the exact error text for a server that ended
        // before listening.
        if (!c.address) {
            ASSERT_FALSE(address.ok()) << c.what;
            EXPECT_EQ(address.error(), "the embedded server ended without listening") << c.what;
            continue;
        }
        ASSERT_TRUE(address.ok()) << c.what << ": " << address.error();
        EXPECT_EQ(*address, *c.address) << c.what;
    }
}

TEST(RunMode, ConnectResolvesAName) {
    if (!localhost_resolves()) GTEST_SKIP() << NO_LOCALHOST;
    // The port written after the name is kept, and the name resolves to IPv4 loopback.
    const Result<std::optional<NetAddress>> address = server_address(parse({"--connect", "localhost:5000"}));
    ASSERT_TRUE(address.ok()) << address.error();
    EXPECT_EQ(*address, (NetAddress{{127, 0, 0, 1}, 5000}));
}

struct Resolved {
    const char* text;
    NetAddress address;
};

void expect_resolved(const Resolved& c) {
    const Result<NetAddress> address = resolve_server_addr(c.text);
    // A failed ASSERT returns only from this helper, so the calling loop still runs the cases that
    // follow.
    ASSERT_TRUE(address.ok()) << c.text << ": " << address.error();
    EXPECT_EQ(*address, c.address) << c.text;
}

TEST(ServerAddress, ResolvesNumericAddresses) {
    // Without a port the default 27020 is used. Port 0 and the top value 65535 are both accepted.
    const Resolved cases[] = {
        {"127.0.0.1", {{127, 0, 0, 1}, 27020}},
        {"127.0.0.1:0", {{127, 0, 0, 1}, 0}},
        {"10.20.30.40:65535", {{10, 20, 30, 40}, 65535}},
    };
    for (const Resolved& c : cases) expect_resolved(c);
}

TEST(ServerAddress, ResolvesLocalNames) {
    if (!localhost_resolves()) GTEST_SKIP() << NO_LOCALHOST;
    // A port with a leading plus sign, "+8000", parses as 8000.
    const Resolved cases[] = {
        {"localhost", {{127, 0, 0, 1}, 27020}},
        {"localhost:+8000", {{127, 0, 0, 1}, 8000}},
    };
    for (const Resolved& c : cases) expect_resolved(c);
}

TEST(ServerAddress, Failures) {
    struct Case {
        const char* text;
        std::string error;
    };
    // Ports above 65535, empty ports and negative ports are rejected with the same message. The
    // IPv6 loopback finds no IPv4 result, so it fails as unresolvable.
    const Case cases[] = {
        {"[::1]:5000", "cannot resolve [::1]:5000"},  // IPv6 results are passed over
        {"127.0.0.1:70000", "invalid port in 127.0.0.1:70000"},
        {"127.0.0.1:", "invalid port in 127.0.0.1:"},
        {"127.0.0.1:-1", "invalid port in 127.0.0.1:-1"},
    };
    for (const Case& c : cases) {
        const Result<NetAddress> address = resolve_server_addr(c.text);
        ASSERT_FALSE(address.ok()) << c.text;
        EXPECT_EQ(address.error(), c.error) << c.text;
    }
}

TEST(ServerAddress, LoopbackIsTheWhole127Network) {
    // Any address whose first octet is 127 counts as loopback. The port plays no part in the
    // check.
    EXPECT_TRUE(is_loopback({{127, 0, 0, 1}, 1}));
    EXPECT_TRUE(is_loopback({{127, 255, 3, 9}, 1}));
    EXPECT_FALSE(is_loopback({{128, 0, 0, 1}, 1}));
    EXPECT_FALSE(is_loopback({{10, 0, 0, 1}, 1}));
    EXPECT_FALSE(is_loopback({{0, 0, 0, 0}, 1}));
}

}  // namespace
}  // namespace ilvo
