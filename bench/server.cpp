// The server's tick with nobody connected, on the generated city, with 0 and
// 216 bots (every plot held): the fixed cost of the loop before any client
// adds work. Reports median, p99 and max per tick. And the pacing sleep: how
// late it wakes after the due time, against the plain system sleep.

#include <benchmark/benchmark.h>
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
#include "net/fake_network.h"
#include "scene/assembly.h"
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

}  // namespace
