// The tick that takes a burst of login proofs: n clients on the in-memory
// network have been challenged, and one tick verifies every signature,
// finds each account again, places the players and sends them the join
// messages. The first burst creates the accounts; the timed ones log
// returning players in. Reports median, p99 and max of that tick, and the
// bytes of channel 1 each joiner receives.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/console.h"
#include "net/fake_network.h"
#include "protocol/login.h"
#include "server/server.h"
#include "server/system_random.h"

namespace {

using namespace ilvo;
using bench::report_micros;
using bench::ScratchDir;
using Clock = std::chrono::steady_clock;

struct LoginServer {
    FakeServer* network = nullptr;
    std::unique_ptr<Server> server;
};

LoginServer login_server(const std::filesystem::path& dir) {
    LoginServer result;
    ServerConfig config;
    config.db_path = (dir / "server.db").string();
    config.max_players = 216;
    ServerDeps deps{
        .game_files = ILVO_SOURCE_DIR,
        .clock = std::make_shared<SystemClock>(),
        .open_connections = [&](std::uint16_t, std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
            auto layer = std::make_unique<FakeServer>(max_clients);
            result.network = layer.get();
            return std::unique_ptr<ServerConnections>(std::move(layer));
        },
        .find_lan_address = [] { return std::optional<IpAddress>(); },
        .random_bytes = system_random_bytes,
        .generate_scene = [](std::string_view) { return Scene{}; },
    };
    Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
    if (started) result.server = std::move(*started);
    return result;
}

struct Player {
    std::string name;
    SigningKey key;
    std::unique_ptr<FakeClient> client;
};

std::vector<Message> reliable(FakeClient& client) {
    std::vector<Message> messages;
    (void)client.update(Duration{});
    while (std::optional<Message> message = client.receive(NetChannel::Reliable)) messages.push_back(*message);
    return messages;
}

// Connects and challenges every player, then times the tick of their proofs.
// Returns that tick's duration and the bytes the players received in it.
std::pair<double, std::size_t> login_burst(LoginServer& host, std::vector<Player>& players, ClientId& next_id) {
    for (Player& player : players) {
        player.client = std::make_unique<FakeClient>(*host.network, next_id++, player.name);
        (void)player.client->update(Duration{});
        player.client->send(NetChannel::Reliable, encode_login_request(player.name, player.key.public_key()));
        player.client->send_packets();
    }
    run_tick(*host.server);
    for (Player& player : players) {
        for (const Message& message : reliable(*player.client)) {
            if (std::optional<LoginChallengeBytes> challenge = decode_login_challenge(message)) {
                player.client->send(NetChannel::Reliable, encode_login_proof(player.key, *challenge, player.name));
                player.client->send_packets();
            }
        }
    }
    const Clock::time_point start = Clock::now();
    run_tick(*host.server);
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::size_t bytes = 0;
    for (Player& player : players) {
        for (const Message& message : reliable(*player.client)) bytes += message.size();
        player.client->disconnect();
    }
    run_tick(*host.server);
    for (Player& player : players) player.client.reset();
    return {micros, bytes};
}

void BM_LoginBurstTick(benchmark::State& state) {
    const ScratchDir dir;
    ConsoleCapture quiet;
    LoginServer host = login_server(dir.path());
    if (!host.server) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<Player> players;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        Ed25519Seed seed{};
        seed[0] = static_cast<std::uint8_t>(i + 1);
        players.push_back(Player{fmt::format("p{:03}", i), SigningKey(seed), nullptr});
    }
    ClientId next_id = 1;
    login_burst(host, players, next_id);  // the accounts are created

    std::vector<double> micros;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto [tick, received] = login_burst(host, players, next_id);
        state.SetIterationTime(tick / 1e6);
        micros.push_back(tick);
        bytes = received;
        quiet.clear();
    }
    report_micros(state, std::move(micros));
    state.counters["join_bytes_per_client"] = static_cast<double>(bytes) / static_cast<double>(players.size());
}
BENCHMARK(BM_LoginBurstTick)->Arg(1)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
