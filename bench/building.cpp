// The periodic piece check on a full server: 216 plots held by players, 1500
// pieces each. The check that wears every piece runs once every 10 s; every
// other tick only adds to the timer.

#include "common/console.h"
#include "db/clock.h"
#include "game/piece_checks.h"
#include "game/world.h"
#include "items/item_catalog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace ilvo;

// The game's data directory in the source tree; the item catalog is read from it, and the same
// directory is handed to load_world.
const std::filesystem::path DATA_DIR = std::filesystem::path(ILVO_SOURCE_DIR) / "data";

// Fills every plot slot with a player account numbered slot + 1, each owning 1500 pieces. Piece
// ids run slot * 1500 + i + 1, so slot 0 gets 1 to 1500 and slot 1 gets 1501 to 3000. Quality
// cycles from 1 to 100, and the three small fields split i as i % 41, i / 41 % 41 and i / 1681;
// for i = 1499 that is 23, 36 and 0.
World full_world() {
    ConsoleCapture quiet;
    Result<ItemTable> items = load_item_catalog((DATA_DIR / "items.toml").string());
    // A benchmark has nothing to time without a world, so a failed load ends the process.
    if (!items) std::abort();
    Result<World> world = load_world(":memory:", std::move(*items), {}, DATA_DIR, unix_now());
    if (!world) std::abort();
    // at() throws if the catalog lacks this piece id.
    const std::uint16_t floor = world->construction.piece_table.by_id.at("piso_pedra");
    for (std::size_t slot = 0; slot < world->plot_slots.size(); ++slot) {
        const auto account = static_cast<std::int64_t>(slot + 1);
        world->plot_slots[slot] = PlotSlot::player(account);
        std::vector<PlacedPiece>& pieces = world->construction.pieces_by_owner[account];
        for (std::uint32_t i = 0; i < 1500; ++i) {
            const auto quality = static_cast<std::uint8_t>(1 + i % 100);
            pieces.push_back(PlacedPiece{static_cast<std::uint32_t>(slot * 1500 + i + 1), 250.0f, floor,
                                         static_cast<std::uint8_t>(i % 41), static_cast<std::uint8_t>(i / 41 % 41),
                                         static_cast<std::uint8_t>(i / 1681), 0, quality});
        }
    }
    return std::move(*world);
}

void BM_PieceCheckWearingEveryPiece(benchmark::State& state) {
    World world = full_world();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tick_piece_checks(world, PIECE_CHECK_INTERVAL));
    }
    // The item count assumes exactly 216 plot slots of 1500 pieces, as the world is built above.
    state.SetItemsProcessed(state.iterations() * 216 * 1500);
}
BENCHMARK(BM_PieceCheckWearingEveryPiece)->Unit(benchmark::kMillisecond);

void BM_PieceCheckBetweenChecks(benchmark::State& state) {
    World world = full_world();
    for (auto _ : state) {
        // Zeroing the timer before each 1/60 s step keeps it far below the interval, so repeated
        // iterations never add up to a wearing check and only the timer path is timed.
        world.construction.check_timer = 0.0f;
        benchmark::DoNotOptimize(tick_piece_checks(world, 0.016666668f));
    }
}
BENCHMARK(BM_PieceCheckBetweenChecks);

}  // namespace
