// The server's tick on the generated city. With nobody connected, with 0 and
// 216 bots (every plot held): the fixed cost of the loop before any client
// adds work. With bots and in-process clients (the client's own session,
// logged in through the handshake) over the in-memory connection layer or
// ENet on loopback, in one crowd or spread over the city: the tick's median,
// p99 and max, split into intake (the network update, connections and
// movement input), movement, snapshot build and send; the tick and the
// connection layer's update alone on the thread's clock ("cpu_tick_",
// "cpu_update_"), which leaves out the time a busy machine's other
// processes take the core; the bytes per snapshot and the snapshot payload
// in kbit/s per client; the memory of the snapshot histories. And the pacing
// sleep: how late it wakes after the due time, against the plain system
// sleep. And the upkeep of a full server: its autosave tick, its ticks over
// three autosave periods, a departure, its ground-item pass and a tick of
// ground-item changes.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../tests/support/session_driver.h"
#include "bench_support.h"
#include "common/console.h"
#include "db/accounts.h"
#include "db/pieces.h"
#include "db/transaction.h"
#include "net/admission.h"
#include "net/enet_client.h"
#include "net/fake_network.h"
#include "protocol/input_batch.h"
#include "scene/assembly.h"
#include "server/replication/item_replication.h"
#include "server/server.h"
#include "server/snapshots/snapshot_build.h"
#include "server/system_random.h"

namespace {

using namespace ilvo;
using bench::report_micros;
using bench::ScratchDir;
using Clock = std::chrono::steady_clock;

const Scene& generated_city() {
    static const Scene city = [] {
        const ConsoleCapture quiet;
        return build_scene(ILVO_BUILT_ASSETS);
    }();
    return city;
}

std::unique_ptr<Server> idle_server(const std::filesystem::path& dir, std::uint64_t bots) {
    ServerConfig config;
    config.assets_dir = ILVO_BUILT_ASSETS;
    config.db_path = (dir / "server.db").string();
    config.max_players = 216;
    config.bots = bots;
    ServerDeps deps{
        .game_files = ILVO_SOURCE_DIR,
        .clock = std::make_shared<SystemClock>(),
        .open_connections = [](std::uint16_t, std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
            return std::unique_ptr<ServerConnections>(std::make_unique<FakeServer>(max_clients));
        },
        .find_lan_address = [] { return std::optional<IpAddress>(); },
        .random_bytes = system_random_bytes,
        .generate_scene = [](std::string_view) { return generated_city(); },
    };
    const ConsoleCapture quiet;
    Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
    if (!started) return nullptr;
    return std::move(*started);
}

void BM_IdleTick(benchmark::State& state) {
    const ScratchDir dir;
    const std::unique_ptr<Server> server = idle_server(dir.path(), static_cast<std::uint64_t>(state.range(0)));
    if (!server) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<double> micros;
    const ConsoleCapture quiet;  // the statistics line every 5 s
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        run_tick(*server);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    report_micros(state, std::move(micros));
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(216)->Unit(benchmark::kMicrosecond);

// Every snapshot's size on its way out, around the real connection layer.
class MeasuredConnections final : public ServerConnections {
public:
    explicit MeasuredConnections(std::unique_ptr<ServerConnections> inner) : inner_(std::move(inner)) {}

    Status update(Duration step) override {
        const double cpu_start = bench::thread_cpu_micros();
        Status updated = inner_->update(step);
        update_cpu_micros = bench::thread_cpu_micros() - cpu_start;
        return updated;
    }
    std::optional<ServerEvent> next_event() override { return inner_->next_event(); }
    std::optional<Message> receive(ClientId client, NetChannel channel) override {
        return inner_->receive(client, channel);
    }
    void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) override {
        if (channel == NetChannel::Unreliable) largest_snapshot = std::max(largest_snapshot, message.size());
        inner_->send(client, channel, message);
    }
    void send_packets() override { inner_->send_packets(); }
    void disconnect(ClientId client) override { inner_->disconnect(client); }
    void disconnect_all() override { inner_->disconnect_all(); }
    void trust(ClientId client) override { inner_->trust(client); }
    std::optional<ConnectionStats> stats(ClientId client) const override { return inner_->stats(client); }
    std::optional<NetAddress> client_address(ClientId client) const override { return inner_->client_address(client); }

    std::size_t largest_snapshot = 0;
    double update_cpu_micros = 0.0;  // of the last update, on this thread's clock

private:
    std::unique_ptr<ServerConnections> inner_;
};

enum class Network { fake, enet };
enum class Layout { crowd, spread };

struct Scenario {
    std::uint64_t bots;
    std::size_t clients;
    Layout layout;
    Network network;
};

constexpr std::uint16_t LOOPBACK_PORT = 27123;
// A street crossing, and how far from it the crowd stands.
constexpr float CROWD_X = 25.0f;
constexpr float CROWD_Z = 25.0f;
constexpr float CROWD_RADIUS = 40.0f;
constexpr float SPREAD_HALF_SIDE = 700.0f;
constexpr std::size_t LOGIN_ROUNDS = 3000;
constexpr std::size_t WARM_UP_TICKS = 120;
constexpr std::size_t MEASURED_TICKS = 600;

// The server, its clients and what the measurement reads of them.
class Crowd {
public:
    explicit Crowd(const Scenario& scenario) : scenario_(scenario) {}

    bool start() {
        ServerConfig config;
        config.assets_dir = ILVO_BUILT_ASSETS;
        config.db_path = (dir_.path() / "server.db").string();
        config.max_players = 216;
        config.bots = scenario_.bots;
        config.port = LOOPBACK_PORT;
        const OpenConnections open_inner =
            scenario_.network == Network::enet
                ? enet_connections_on(IpAddress::v4(127, 0, 0, 1))
                : OpenConnections(
                      [this](std::uint16_t, std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
                          auto fake = std::make_unique<FakeServer>(max_clients);
                          fake_ = fake.get();
                          return std::unique_ptr<ServerConnections>(std::move(fake));
                      });
        ServerDeps deps{
            .game_files = ILVO_SOURCE_DIR,
            .clock = std::make_shared<SystemClock>(),
            .open_connections = [this, open_inner](std::uint16_t port, std::size_t max_clients)
                -> Result<std::unique_ptr<ServerConnections>> {
                Result<std::unique_ptr<ServerConnections>> inner = open_inner(port, max_clients);
                if (!inner) return Error{inner.error()};
                auto measured = std::make_unique<MeasuredConnections>(std::move(*inner));
                measured_ = measured.get();
                return std::unique_ptr<ServerConnections>(std::move(measured));
            },
            .find_lan_address = [] { return std::optional<IpAddress>(); },
            .random_bytes = system_random_bytes,
            .generate_scene = [](std::string_view) { return generated_city(); },
        };
        Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
        if (!started) return false;
        server_ = std::move(*started);
        // From one address, a few at a time, each few logged in before the
        // next come, as players arrive. The same crowd begun in one update
        // measures a p99 a few tenths of a millisecond higher at the same
        // instruction count per tick, a crowd no server meets; a burst's
        // admission has tests of its own.
        while (clients_.size() < scenario_.clients) {
            if (!connect_clients(MAX_UNTRUSTED_PER_ADDRESS) || !log_in()) return false;
        }
        return true;
    }

    // Moves every player into the scenario's layout, at a free spot.
    void arrange() {
        std::mt19937 random(216);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (PlayerSlot& slot : server_->players.slots) {
            if (!slot.occupied()) continue;
            float x = 0.0f;
            float z = 0.0f;
            if (scenario_.layout == Layout::crowd) {
                const float angle = unit(random) * 2.0f * std::numbers::pi_v<float>;
                const float r = std::sqrt(unit(random)) * CROWD_RADIUS;
                x = CROWD_X + r * std::sin(angle);
                z = CROWD_Z + r * std::cos(angle);
            } else {
                x = (unit(random) * 2.0f - 1.0f) * SPREAD_HALF_SIDE;
                z = (unit(random) * 2.0f - 1.0f) * SPREAD_HALF_SIDE;
            }
            slot.pose = find_spawn_point(server_->collision, x, z);
            if (slot.wander) slot.wander->check = Vec3{slot.pose.x, slot.pose.y, slot.pose.z};
        }
    }

    // Every client runs a frame with one step: walking in a slow circle,
    // some of them sprinting, so that the crowd stays together. The first
    // client frame that fails ends the round with its error.
    Status run_client_frames(std::size_t tick) {
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const float yaw = static_cast<float>(i) * 0.37f + static_cast<float>(tick) * 0.01f;
            const std::uint8_t buttons = i % 4 == 0 ? BUTTON_FORWARD | BUTTON_SPRINT : BUTTON_FORWARD;
            if (Status s = clients_[i]->frame(InputCommand{buttons, quantise_yaw(yaw), 0}); !s) return s;
        }
        return {};
    }

    Server& server() { return *server_; }
    const MeasuredConnections& measured() const { return *measured_; }
    std::size_t logged_in() const { return server_->players.logged_in.size(); }
    const std::vector<std::unique_ptr<test::TestSession>>& clients() const { return clients_; }

private:
    // Up to `count` more clients.
    bool connect_clients(std::size_t count) {
        const std::size_t end = std::min(scenario_.clients, clients_.size() + count);
        for (std::size_t i = clients_.size(); i < end; ++i) {
            const std::string name = fmt::format("bench{:03}", i);
            std::unique_ptr<ClientConnection> connection;
            if (scenario_.network == Network::enet) {
                Result<std::unique_ptr<EnetClient>> client =
                    EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, LOOPBACK_PORT}, 1000 + i, name);
                if (!client) return false;
                connection = std::move(*client);
            } else {
                connection = std::make_unique<FakeClient>(*fake_, 1000 + i, name);
            }
            clients_.push_back(std::make_unique<test::TestSession>(
                std::move(connection), name, test::key_of(static_cast<std::uint8_t>(i + 1)), server_->collision));
        }
        return true;
    }

    bool log_in() {
        for (std::size_t round = 0; round < LOGIN_ROUNDS; ++round) {
            bool all_in = true;
            for (const auto& client : clients_) {
                if (!client->frame()) return false;
                all_in = all_in && client->state().phase == SessionPhase::InGame;
            }
            if (all_in) return true;
            run_tick(*server_);
            if (scenario_.network == Network::enet) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    Scenario scenario_;
    ScratchDir dir_;
    FakeServer* fake_ = nullptr;               // owned by the measured layer
    MeasuredConnections* measured_ = nullptr;  // owned by the server
    std::unique_ptr<Server> server_;
    std::vector<std::unique_ptr<test::TestSession>> clients_;
};

void BM_Tick(benchmark::State& state, Scenario scenario) {
    const ConsoleCapture quiet;
    Crowd crowd(scenario);
    if (!crowd.start()) {
        state.SkipWithError("the server did not start or the clients did not log in");
        return;
    }
    Server& server = crowd.server();
    crowd.arrange();
    std::size_t tick = 0;
    for (; tick < WARM_UP_TICKS; ++tick) {
        if (const Status frames = crowd.run_client_frames(tick); !frames) {
            state.SkipWithError(fmt::format("a client frame failed: {}", frames.error()).c_str());
            return;
        }
        run_tick(server);
    }

    std::vector<double> total, cpu, update_cpu, intake, movement, build, send;
    TickStats sums;
    for (auto _ : state) {
        if (const Status frames = crowd.run_client_frames(tick++); !frames) {
            state.SkipWithError(fmt::format("a client frame failed: {}", frames.error()).c_str());
            break;
        }
        // A fresh statistics window holds this tick's own accounting alone.
        server.stats = StatsWindow{TickStats{}, server.deps.clock->now()};
        const double cpu_start = bench::thread_cpu_micros();
        const Clock::time_point start = Clock::now();
        run_tick(server);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu.push_back(bench::thread_cpu_micros() - cpu_start);
        update_cpu.push_back(crowd.measured().update_cpu_micros);
        state.SetIterationTime(seconds);
        const TickStats& one = server.stats.stats;
        total.push_back(seconds * 1e6);
        intake.push_back((one.transport - one.send) * 1e6);
        movement.push_back(one.sim * 1e6);
        // Only snapshot ticks build snapshots: the others would hide their figures.
        if (one.snapshots > 0) build.push_back(one.snapshot_build * 1e6);
        send.push_back(one.send * 1e6);
        sums.snapshots += one.snapshots;
        sums.snapshot_bytes += one.snapshot_bytes;
        sums.snapshot_deltas += one.snapshot_deltas;
        sums.budget_limited += one.budget_limited;
    }
    report_micros(state, std::move(total), "tick_");
    report_micros(state, std::move(cpu), "cpu_tick_");
    report_micros(state, std::move(update_cpu), "cpu_update_");
    report_micros(state, std::move(intake), "intake_");
    report_micros(state, std::move(movement), "move_");
    report_micros(state, std::move(build), "snapshot_build_");
    report_micros(state, std::move(send), "send_");

    const double snapshots = static_cast<double>(std::max<std::uint64_t>(sums.snapshots, 1));
    const double bytes_per_snapshot = static_cast<double>(sums.snapshot_bytes) / snapshots;
    const double snapshots_per_second = static_cast<double>(SIM_RATE_HZ) / server.ticks_per_snapshot;
    state.counters["snap_B"] = bytes_per_snapshot;
    state.counters["snap_max_B"] = static_cast<double>(crowd.measured().largest_snapshot);
    state.counters["players_per_snap"] = static_cast<double>(sums.snapshot_deltas) / snapshots;
    state.counters["limited_share"] = static_cast<double>(sums.budget_limited) / snapshots;
    state.counters["kbit_s_client"] = bytes_per_snapshot * snapshots_per_second * 8.0 / 1000.0;

    std::size_t history_bytes = 0;
    std::size_t humans = 0;
    for (const PlayerSlot& slot : server.players.slots) {
        if (slot.occupant.kind != OccupantKind::human) continue;
        history_bytes += slot.snapshot_history.memory_bytes();
        ++humans;
    }
    state.counters["history_KiB"] = static_cast<double>(history_bytes) / 1024.0;
    state.counters["history_KiB_client"] = static_cast<double>(history_bytes) / 1024.0 / std::max<double>(humans, 1);
    if (scenario.network == Network::enet) {
        double sent = 0.0;
        for (const auto& [client, slot] : server.players.logged_in) {
            if (const std::optional<ConnectionStats> figures = server.connections->stats(client)) {
                sent += figures->bytes_sent_per_second;
            }
        }
        state.counters["enet_kbit_s_client"] = sent * 8.0 / 1000.0 / std::max<double>(crowd.logged_in(), 1);
    }
}

// 216 players: all bots, all clients, or half and half; one crowd or spread.
BENCHMARK_CAPTURE(BM_Tick, fake_216_bots_crowd, Scenario{216, 0, Layout::crowd, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, fake_216_clients_crowd, Scenario{0, 216, Layout::crowd, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, fake_108_bots_108_clients_crowd, Scenario{108, 108, Layout::crowd, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, fake_216_clients_spread, Scenario{0, 216, Layout::spread, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, fake_166_bots_50_clients_spread, Scenario{166, 50, Layout::spread, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// 51 players in one crowd: each client has 50 in view.
BENCHMARK_CAPTURE(BM_Tick, fake_41_bots_10_clients_crowd, Scenario{41, 10, Layout::crowd, Network::fake})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, enet_216_clients_crowd, Scenario{0, 216, Layout::crowd, Network::enet})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, enet_166_bots_50_clients_spread, Scenario{166, 50, Layout::spread, Network::enet})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, enet_41_bots_10_clients_crowd, Scenario{41, 10, Layout::crowd, Network::enet})
    ->Iterations(MEASURED_TICKS)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The snapshots of one snapshot tick alone: 216 humans in one crowd, each
// acknowledging the snapshot before, every body moved between snapshots.
class NoNetwork final : public ServerConnections {
public:
    Status update(Duration) override { return {}; }
    std::optional<ServerEvent> next_event() override { return std::nullopt; }
    std::optional<Message> receive(ClientId, NetChannel) override { return std::nullopt; }
    void send(ClientId, NetChannel, std::span<const std::uint8_t>) override {}
    void send_packets() override {}
    void disconnect(ClientId) override {}
    void disconnect_all() override {}
    void trust(ClientId) override {}
    std::optional<ConnectionStats> stats(ClientId) const override { return std::nullopt; }
    std::optional<NetAddress> client_address(ClientId) const override { return std::nullopt; }
};

void BM_SnapshotBuild(benchmark::State& state) {
    Players players = empty_players();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> offset(-CROWD_RADIUS, CROWD_RADIUS);
    for (std::uint16_t i = 0; i < 216; ++i) {
        players.slots[i] = new_player_slot(
            i, Occupant::human(i + 1u), MoveState{CROWD_X + offset(random), 1.7f, CROWD_Z + offset(random), 0.0f}, {});
        players.slots[i].last_command.yaw = static_cast<std::uint16_t>(random());
    }
    NoNetwork network;
    TickStats stats;
    const auto tables = std::make_unique<SnapshotTables>();
    std::uint32_t tick = 0;
    const auto next_snapshot = [&] {
        tick += 2;
        for (PlayerSlot& slot : players.slots) {
            if (!slot.occupied()) continue;
            slot.pose.x += 0.1f;
            slot.last_acked_tick = tick - 2;
        }
    };
    // Full histories, as on a server that has run a while.
    for (std::size_t i = 0; i < SNAPSHOT_HISTORY_LENGTH; ++i) {
        next_snapshot();
        build_snapshots(tick, players, 160.0f, network, stats, *tables);
    }
    stats = TickStats{};
    for (auto _ : state) {
        state.PauseTiming();
        next_snapshot();
        state.ResumeTiming();
        build_snapshots(tick, players, 160.0f, network, stats, *tables);
    }
    state.counters["snap_B"] = static_cast<double>(stats.snapshot_bytes) / static_cast<double>(stats.snapshots);
}
BENCHMARK(BM_SnapshotBuild)->Unit(benchmark::kMicrosecond);

// How late a sleep of one tick wakes, in microseconds.
template <class Sleep>
void measure_lateness(benchmark::State& state, Sleep&& sleep_until) {
    std::vector<double> late;
    for (auto _ : state) {
        const Clock::time_point due = Clock::now() + std::chrono::nanoseconds(TICK_DURATION);
        sleep_until(due);
        late.push_back(std::chrono::duration<double, std::micro>(Clock::now() - due).count());
    }
    report_micros(state, std::move(late), "late_");
}

void BM_PacingSleep(benchmark::State& state) {
    SystemClock clock;
    measure_lateness(state, [&](Clock::time_point due) { clock.sleep_until(due); });
}
BENCHMARK(BM_PacingSleep)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_PlainSystemSleep(benchmark::State& state) {
    measure_lateness(state, [](Clock::time_point due) { std::this_thread::sleep_until(due); });
}
BENCHMARK(BM_PlainSystemSleep)->Iterations(120)->Unit(benchmark::kMillisecond);

// The tick that begins an autosave of a full server: 216 players online,
// each on a plot of 1500 pieces (two of them kilns at work). Either every piece's hit points
// changed since the last save (the worst case, as after the piece check of
// 216 held plots), or one plot's did. Reports median, p99 and max per tick.
constexpr int FULL_PLOTS = 216;
constexpr int PIECES_PER_PLOT = 1500;

struct FullServer {
    ScratchDir dir;
    std::unique_ptr<Server> server;
};

std::unique_ptr<FullServer> full_server() {
    auto full = std::make_unique<FullServer>();
    std::vector<std::int64_t> accounts;
    {
        Result<Database> db = open_database((full->dir.path() / "server.db").string(), DatabaseAccess::sole_writer);
        if (!db) return nullptr;
        Result<Transaction> transaction = Transaction::begin(*db);
        if (!transaction) return nullptr;
        for (int plot = 0; plot < FULL_PLOTS; ++plot) {
            PublicKey key{};
            key[0] = static_cast<std::uint8_t>(plot);
            key[1] = static_cast<std::uint8_t>(plot >> 8);
            Result<std::int64_t> account = create_account(*db, fmt::format("jogador{}", plot), key, 1);
            if (!account) return nullptr;
            accounts.push_back(*account);
            for (int i = 0; i < PIECES_PER_PLOT; ++i) {
                const char* kind = i < 2 ? "forno_pedra" : (i % 3 == 0 ? "piso_pedra" : "parede_pedra");
                const PieceValues piece{*account,
                                        kind,
                                        static_cast<std::uint8_t>(i % 40),
                                        static_cast<std::uint8_t>(i / 40 % 40),
                                        static_cast<std::uint8_t>(i / 1600),
                                        static_cast<std::uint8_t>(i % 4),
                                        60,
                                        200.0f};
                if (!insert_piece(*db, piece, 1)) return nullptr;
            }
        }
        if (!transaction->commit()) return nullptr;
    }
    full->server = idle_server(full->dir.path(), 0);
    if (!full->server) return nullptr;
    Server& server = *full->server;
    const std::uint16_t recipe = server.world.production.recipes.by_id.at("tijolo_forno_pedra");
    for (int plot = 0; plot < FULL_PLOTS; ++plot) {
        const std::int64_t account = accounts[static_cast<std::size_t>(plot)];
        server.world.plot_slots[static_cast<std::size_t>(plot)] = PlotSlot::player(account);
        const PlotCorner& corner = server.world.plot_corners[static_cast<std::size_t>(plot)];
        const auto index = static_cast<std::uint16_t>(plot);
        PlayerSlot slot = new_player_slot(index, Occupant::human(1000 + static_cast<ClientId>(plot)),
                                          MoveState{corner.x + 20.0f, 1.7f, corner.z + 20.0f, 0.0f}, {});
        slot.account = account;
        slot.plot_refresh = false;
        server.players.slots[index] = std::move(slot);
        for (const PlacedPiece& piece : server.world.construction.pieces_by_owner.at(account)) {
            auto machine = server.world.production.machines.find(piece.id);
            if (machine != server.world.production.machines.end()) {
                machine->second.job = KilnJob{account, 1.0e6f, 2, recipe, 60};
            }
        }
    }
    return full;
}

void BM_AutosaveTick(benchmark::State& state) {
    const std::unique_ptr<FullServer> full = full_server();
    if (!full) {
        state.SkipWithError("the full server did not start");
        return;
    }
    Server& server = *full->server;
    const bool every_piece = state.range(0) == 1;
    const ConsoleCapture quiet;
    // A first save, so that the ones measured write only what changed.
    server.saves.last_autosave = server.deps.clock->now() - AUTOSAVE_INTERVAL;
    run_tick(server);
    std::vector<double> micros;
    float hp = 199.0f;
    for (auto _ : state) {
        state.PauseTiming();
        // The save before ends first, so that each tick measured begins one.
        while (autosave_under_way(server.saves)) run_tick(server);
        hp -= 0.01f;
        for (auto& [account, pieces] : server.world.construction.pieces_by_owner) {
            for (PlacedPiece& piece : pieces) piece.hp = hp;
            if (!every_piece) break;
        }
        server.saves.last_autosave = server.deps.clock->now() - AUTOSAVE_INTERVAL;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        run_tick(server);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    report_micros(state, std::move(micros));
}
BENCHMARK(BM_AutosaveTick)
    ->ArgName("every_piece_changed")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The wall and thread times of the ticks a benchmark measures, reported as
// median, p99 and max of each ("cpu_" for the thread's).
struct TickTimes {
    std::vector<double> wall;
    std::vector<double> cpu;

    void run_tick_of(Server& server) {
        const Clock::time_point start = Clock::now();
        const double cpu_start = bench::thread_cpu_micros();
        run_tick(server);
        cpu.push_back(bench::thread_cpu_micros() - cpu_start);
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    void report(benchmark::State& state) {
        report_micros(state, std::move(wall));
        report_micros(state, std::move(cpu), "cpu_");
    }
};

// A clock that moves on by one tick duration per tick, so that a run of
// ticks spans its autosave periods however long each tick takes to compute.
class SteppedClock final : public ServerClock {
public:
    explicit SteppedClock(Instant start) : start_(start), now_(start) {}
    Instant now() override { return now_; }
    std::int64_t unix_now() override {
        return UNIX_START + std::chrono::duration_cast<std::chrono::seconds>(now_ - start_).count();
    }
    void sleep_until(Instant) override {}
    void step() { now_ += TICK_DURATION; }

private:
    static constexpr std::int64_t UNIX_START = 1'700'000'000;
    Instant start_;
    Instant now_;
};

// The full server tick after tick for three autosave periods and the time
// each save takes, its pieces wearing as in play (every piece's hit points
// move at every piece check, so every autosave has all of them to write).
// Range 1 saves as the game does; range 0 keeps the last autosave at the
// present, a world without autosave to compare with. Reports median, p99
// and max per tick, and the write-ahead log's size at the end, which is the
// largest it grew to: the log is written again from its start, never cut.
void BM_FullWorldTicks(benchmark::State& state) {
    const std::unique_ptr<FullServer> full = full_server();
    if (!full) {
        state.SkipWithError("the full server did not start");
        return;
    }
    Server& server = *full->server;
    const bool saving = state.range(0) == 1;
    const auto clock = std::make_shared<SteppedClock>(server.deps.clock->now());
    server.deps.clock = clock;
    server.saves.last_autosave = clock->now();
    const ConsoleCapture quiet;
    TickTimes times;
    for (auto _ : state) {
        if (!saving) server.saves.last_autosave = clock->now();
        times.run_tick_of(server);
        clock->step();
    }
    times.report(state);
    std::error_code missing;
    const std::uintmax_t log_bytes = std::filesystem::file_size(full->dir.path() / "server.db-wal", missing);
    state.counters["wal_MB"] = missing ? 0.0 : static_cast<double>(log_bytes) / 1.0e6;
}
BENCHMARK(BM_FullWorldTicks)
    ->ArgName("autosave")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3 * 35 * 60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A player leaves the full server while every piece's hit points have moved
// since the last save: the tick that handles the departure, one player after
// the other. Reports median, p99 and max per departure tick.
void BM_DepartureTick(benchmark::State& state) {
    const std::unique_ptr<FullServer> full = full_server();
    if (!full) {
        state.SkipWithError("the full server did not start");
        return;
    }
    Server& server = *full->server;
    auto& network = dynamic_cast<FakeServer&>(*server.connections);
    const ConsoleCapture quiet;
    // A first save, so that what the departures find changed is the wear since.
    server.saves.last_autosave = server.deps.clock->now() - AUTOSAVE_INTERVAL;
    run_tick(server);
    std::vector<std::unique_ptr<FakeClient>> leavers;
    TickTimes times;
    float hp = 199.0f;
    std::uint16_t slot = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hp -= 0.01f;
        for (auto& [account, pieces] : server.world.construction.pieces_by_owner) {
            for (PlacedPiece& piece : pieces) piece.hp = hp;
        }
        const ClientId id = server.players.slots[slot].occupant.client;
        leavers.push_back(std::make_unique<FakeClient>(network, id, fmt::format("jogador{}", slot)));
        (void)leavers.back()->update(Duration{});
        server.saves.last_autosave = server.deps.clock->now();
        run_tick(server);
        server.players.pending_logins.erase(id);
        server.players.logged_in[id] = slot;
        leavers.back()->disconnect();
        slot += 1;
        state.ResumeTiming();
        times.run_tick_of(server);
    }
    times.report(state);
}
BENCHMARK(BM_DepartureTick)->Iterations(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// 216 clients each in the middle of its plot, on a ground of `count` items
// spread over the city, every client's set already known: the ground-item
// replication of a full server.
struct ItemCrowd {
    ScratchDir dir;
    std::unique_ptr<Server> server;
    FakeServer* network = nullptr;  // owned by the server
    std::vector<std::unique_ptr<FakeClient>> clients;

    // Sends what replication queued and has every client read it.
    void deliver() {
        network->send_packets();
        for (auto& client : clients) {
            while (client->receive(NetChannel::Reliable)) {
            }
        }
    }

    std::size_t known_items() const {
        std::size_t known = 0;
        for (const PlayerSlot& slot : server->players.slots) known += slot.known_items.size();
        return known;
    }
    double items_per_client() const { return static_cast<double>(known_items()) / FULL_PLOTS; }
};

std::unique_ptr<ItemCrowd> item_crowd(std::uint32_t count) {
    auto crowd = std::make_unique<ItemCrowd>();
    crowd->server = idle_server(crowd->dir.path(), 0);
    if (!crowd->server) return nullptr;
    Server& server = *crowd->server;
    crowd->network = &dynamic_cast<FakeServer&>(*server.connections);
    for (int i = 0; i < FULL_PLOTS; ++i) {
        const auto client = static_cast<ClientId>(100 + i);
        crowd->clients.push_back(std::make_unique<FakeClient>(*crowd->network, client, "bench"));
        (void)crowd->clients.back()->update(Duration{});
        const PlotCorner& corner = server.world.plot_corners[static_cast<std::size_t>(i)];
        const auto index = static_cast<std::uint16_t>(i);
        server.players.slots[index] = new_player_slot(index, Occupant::human(client),
                                                      MoveState{corner.x + 20.0f, 1.7f, corner.z + 20.0f, 0.0f}, {});
        server.players.logged_in[client] = index;
    }
    std::uint64_t random = 0x9e3779b97f4a7c15ull;
    const auto coordinate = [&random] {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return static_cast<float>(random >> 40) * 0x1.0p-24f * 1600.0f - 800.0f;
    };
    server.world.ground_items.clear();
    for (std::uint32_t id = 1; id <= count; ++id) {
        WorldItem item;
        item.id = id;
        item.qty = 1;
        item.quality = 50;
        const float x = coordinate();
        item.position = Vec3{x, 0.5f, coordinate()};
        server.world.ground_items[id] = item;
    }
    server.schedule.count = 0;
    replicate_ground_items(server, Tick{});
    crowd->deliver();
    return crowd;
}

// The ground-item pass of a phase tick: 20000 items, as between two passes
// where nothing moved. Range 1: each client has walked 3 m since the last
// pass, so a few items come and go.
void BM_ItemPass(benchmark::State& state) {
    const std::unique_ptr<ItemCrowd> crowd = item_crowd(20000);
    if (!crowd) {
        state.SkipWithError("the server did not start");
        return;
    }
    Server& server = *crowd->server;
    const bool moving = state.range(0) == 1;
    const Tick tick;
    std::vector<double> micros;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            for (int i = 0; i < FULL_PLOTS; ++i) {
                PlayerSlot& slot = server.players.slots[static_cast<std::size_t>(i)];
                slot.pose.x += (slot.pose.x > 0.0f ? -3.0f : 3.0f);
            }
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        replicate_ground_items(server, tick);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.PauseTiming();
        crowd->deliver();
        state.ResumeTiming();
    }
    report_micros(state, std::move(micros));
    state.counters["items_per_client"] = crowd->items_per_client();
}
BENCHMARK(BM_ItemPass)->ArgName("moving")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A tick in which 300 items leave the ground, picked at random from 215000,
// so that each client knows some 3800: the forwarding of the changes alone,
// between passes. Untimed after each, the items come back and a pass runs,
// so that every measured tick starts from the same known sets.
void BM_ItemsLeavingTheGround(benchmark::State& state) {
    constexpr std::uint32_t GROUND_ITEMS = 215000;
    constexpr std::size_t LEAVING = 300;
    const std::unique_ptr<ItemCrowd> crowd = item_crowd(GROUND_ITEMS);
    if (!crowd) {
        state.SkipWithError("the server did not start");
        return;
    }
    Server& server = *crowd->server;
    std::mt19937 random(300);
    std::uniform_int_distribution<std::uint32_t> any_item(1, GROUND_ITEMS);
    std::vector<double> micros;
    std::size_t removals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tick leaving;
        std::vector<WorldItem> taken;
        while (taken.size() < LEAVING) {
            const auto item = server.world.ground_items.find(any_item(random));
            if (item == server.world.ground_items.end()) continue;
            taken.push_back(item->second);
            leaving.changes.items_removed.push_back(item->first);
            server.world.ground_items.erase(item);
        }
        server.schedule.count = 1;
        const std::size_t known_before = crowd->known_items();
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        replicate_ground_items(server, leaving);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());

        state.PauseTiming();
        removals += known_before - crowd->known_items();
        Tick back;
        for (const WorldItem& item : taken) {
            const auto id = static_cast<std::uint32_t>(item.id);
            server.world.ground_items[id] = item;
            back.changes.items_changed.push_back(id);
        }
        replicate_ground_items(server, back);
        server.schedule.count = ITEM_PASS_PERIOD;
        replicate_ground_items(server, Tick{});
        crowd->deliver();
        state.ResumeTiming();
    }
    report_micros(state, std::move(micros));
    state.counters["items_per_client"] = crowd->items_per_client();
    state.counters["removals_per_tick"] = static_cast<double>(removals) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ItemsLeavingTheGround)->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace
