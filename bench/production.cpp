// One kiln step of a full server, as the loop runs it every tick: 216 plots
// held by players, 1500 pieces each, of which 20 are kilns counting a batch
// down, and the same plots with idle kilns waiting for their inputs.

#include "common/console.h"
#include "db/clock.h"
#include "game/production_tick.h"
#include "game/world.h"
#include "items/item_catalog.h"
#include "production/production_load.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace ilvo;

const std::filesystem::path DATA_DIR = std::filesystem::path(ILVO_SOURCE_DIR) / "data";
constexpr std::uint32_t PIECES_PER_PLOT = 1500;
constexpr std::uint32_t KILNS_PER_PLOT = 20;

// Fills each plot slot with a player account holding 1500 pieces. Every 75th piece is a kiln and
// gets a machine state, with a job only when `running` is true.
World full_world(bool running) {
    ConsoleCapture quiet;
    Result<ItemTable> items = load_item_catalog((DATA_DIR / "items.toml").string());
    // A catalog or world that fails to load ends the program, since no figures are possible
    // without it.
    if (!items) std::abort();
    Result<World> world = load_world(":memory:", std::move(*items), {}, DATA_DIR, unix_now());
    if (!world) std::abort();
    const PieceTable& table = world->construction.piece_table;
    const std::uint16_t floor = table.by_id.at("piso_pedra");
    const std::uint16_t kiln = table.by_id.at("forno_pedra");
    const std::uint16_t recipe = world->production.recipes.by_id.at("tijolo_forno_pedra");
    // Account ids are slot + 1, so slot 0 belongs to account 1.
    for (std::size_t slot = 0; slot < world->plot_slots.size(); ++slot) {
        const auto account = static_cast<std::int64_t>(slot + 1);
        world->plot_slots[slot] = PlotSlot::player(account);
        std::vector<PlacedPiece>& pieces = world->construction.pieces_by_owner[account];
        for (std::uint32_t i = 0; i < PIECES_PER_PLOT; ++i) {
            // 1500 / 20 = 75, so pieces 0, 75, …, 1425 are kilns: exactly 20 per plot.
            const bool is_kiln = i % (PIECES_PER_PLOT / KILNS_PER_PLOT) == 0;
            // Ids are unique across plots: slot 1 starts at 1 · 1500 + 0 + 1 = 1501.
            const auto id = static_cast<std::uint32_t>(slot * PIECES_PER_PLOT + i + 1);
            // Cells run over a 41 by 41 grid: i = 1499 lands at (23, 36). The level i / 1681 is
            // always 0, because i stays below 1500.
            pieces.push_back(PlacedPiece{id, 250.0f, is_kiln ? kiln : floor, static_cast<std::uint8_t>(i % 41),
                                         static_cast<std::uint8_t>(i / 41 % 41), static_cast<std::uint8_t>(i / 1681), 0,
                                         50});
            if (!is_kiln) continue;
            MachineState state = new_machine_state(machine_store_slots(table.pieces[kiln]));
            if (running) state.job = KilnJob{account, 1.0e9f, 2, recipe, 50};
            world->production.machines.emplace(id, std::move(state));
        }
    }
    return std::move(*world);
}

void BM_KilnStepCountingDown(benchmark::State& state) {
    World world = full_world(true);
    // Each iteration is one production step of 1/60 s over all 216 plots.
    for (auto _ : state) benchmark::DoNotOptimize(tick_production(world, 1.0f / 60.0f));
}
BENCHMARK(BM_KilnStepCountingDown)->Unit(benchmark::kMillisecond);

void BM_KilnStepWaitingForInputs(benchmark::State& state) {
    World world = full_world(false);
    tick_production(world, 1.0f / 60.0f);  // every kiln now shows what it waits for
    for (auto _ : state) benchmark::DoNotOptimize(tick_production(world, 1.0f / 60.0f));
}
BENCHMARK(BM_KilnStepWaitingForInputs)->Unit(benchmark::kMillisecond);

}  // namespace
