// The server's tick with nobody connected, on the generated city, with 0 and
// 216 bots (every plot held): the fixed cost of the loop before any client
// adds work. Reports median, p99 and max per tick. And the pacing sleep: how
// late it wakes after the due time, against the plain system sleep. And the
// upkeep of a full server: its autosave tick and its ground-item pass.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "common/console.h"
#include "db/accounts.h"
#include "db/pieces.h"
#include "db/transaction.h"
#include "net/fake_network.h"
#include "scene/assembly.h"
#include "server/item_replication.h"
#include "server/server.h"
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

// The autosave tick of a full server: 216 players online, each on a plot of
// 1500 pieces (two of them kilns at work). Either every piece's hit points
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
        Result<Database> db = open_database((full->dir.path() / "server.db").string());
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

// The ground-item pass of a phase tick: 20000 items spread over the city,
// 216 clients each in the middle of its plot, every client's set already
// known, as between two passes where nothing moved. Range 1: each client
// has walked 3 m since the last pass, so a few items come and go.
void BM_ItemPass(benchmark::State& state) {
    const ScratchDir dir;
    const std::unique_ptr<Server> server = idle_server(dir.path(), 0);
    if (!server) {
        state.SkipWithError("the server did not start");
        return;
    }
    auto& network = dynamic_cast<FakeServer&>(*server->connections);
    std::vector<std::unique_ptr<FakeClient>> clients;
    for (int i = 0; i < FULL_PLOTS; ++i) {
        const auto client = static_cast<ClientId>(100 + i);
        clients.push_back(std::make_unique<FakeClient>(network, client, "bench"));
        (void)clients.back()->update(Duration{});
        const PlotCorner& corner = server->world.plot_corners[static_cast<std::size_t>(i)];
        const auto index = static_cast<std::uint16_t>(i);
        server->players.slots[index] = new_player_slot(index, Occupant::human(client),
                                                       MoveState{corner.x + 20.0f, 1.7f, corner.z + 20.0f, 0.0f}, {});
        server->players.logged_in[client] = index;
    }
    std::uint64_t random = 0x9e3779b97f4a7c15ull;
    const auto coordinate = [&random] {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return static_cast<float>(random >> 40) * 0x1.0p-24f * 1600.0f - 800.0f;
    };
    server->world.ground_items.clear();
    for (std::uint32_t id = 1; id <= 20000; ++id) {
        WorldItem item;
        item.id = id;
        item.qty = 1;
        item.quality = 50;
        const float x = coordinate();
        item.position = Vec3{x, 0.5f, coordinate()};
        server->world.ground_items[id] = item;
    }
    const bool moving = state.range(0) == 1;
    Tick tick;
    server->schedule.count = 0;
    replicate_ground_items(*server, tick);
    network.send_packets();
    std::vector<double> micros;
    std::size_t known = 0;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            for (int i = 0; i < FULL_PLOTS; ++i) {
                PlayerSlot& slot = server->players.slots[static_cast<std::size_t>(i)];
                slot.pose.x += (slot.pose.x > 0.0f ? -3.0f : 3.0f);
            }
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        replicate_ground_items(*server, tick);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.PauseTiming();
        network.send_packets();
        for (auto& client : clients) {
            while (client->receive(NetChannel::Reliable)) {
            }
        }
        state.ResumeTiming();
    }
    for (const PlayerSlot& slot : server->players.slots) known += slot.known_items.size();
    report_micros(state, std::move(micros));
    state.counters["items_per_client"] = static_cast<double>(known) / FULL_PLOTS;
}
BENCHMARK(BM_ItemPass)->ArgName("moving")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
