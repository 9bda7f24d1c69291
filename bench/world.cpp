// Loading the world at server start from a database of 216 accounts with
// full plots (1500 pieces each, chests and kilns among them with stored
// contents and jobs), 20000 ground items and 2000 resource nodes. Reports the
// load time and the memory the loaded world holds.

#include "game/world.h"
#include "common/console.h"
#include "db/clock.h"
#include "db/database.h"
#include "items/item_catalog.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <stdlib.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The game switches SQLite's own heap count off at its first open; switched on
// and started before that, as here, SQLite keeps it for the figure below.
[[maybe_unused]] const bool sqlite_heap_count =
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;

using namespace ilvo;

const std::filesystem::path DATA_DIR = std::filesystem::path(ILVO_SOURCE_DIR) / "data";

// Per plot: 20 chests and 4 kilns, the rest floors and walls.
constexpr const char* FILL_SQL = R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 216 * 1500 - 1)
INSERT INTO plot_pieces (account, kind, ax, az, level, rot, quality, hp, created)
SELECT i / 1500 + 1,
       CASE WHEN i % 1500 < 20 THEN 'bau_pedra' WHEN i % 1500 < 24 THEN 'forno_pedra'
            WHEN i % 2 = 0 THEN 'piso_pedra' ELSE 'parede_pedra' END,
       i % 41, (i / 41) % 41, (i % 1500) / 1681, i % 4, 1 + i % 100, 250.0, 0
FROM n;
INSERT INTO chest_items (piece_id, inventory)
SELECT id, '0 pedra 50 60' || char(10) || '3 argila 20 40' || char(10) || '9 madeira 7 55' || char(10)
FROM plot_pieces WHERE kind = 'bau_pedra';
INSERT INTO chest_items (piece_id, inventory)
SELECT id, '0 argila 6 40' || char(10) || '1 carvao 2 50' || char(10) FROM plot_pieces WHERE kind = 'forno_pedra';
INSERT INTO chest_items (piece_id, inventory)
SELECT -id, '0 tijolo_queimado 4 70' || char(10) FROM plot_pieces WHERE kind = 'forno_pedra';
INSERT INTO machine_jobs (piece_id, recipe, remaining, qty, quality, operator)
SELECT id, 'tijolo_forno_pedra', 20.0, 2, 60, account FROM plot_pieces WHERE kind = 'forno_pedra';
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999)
INSERT INTO world_items (item, qty, quality, x, y, z, created, plot_owner, dur)
SELECT 'pedra', 5, 50, i % 40, 0.5, i / 40 % 40, 0, CASE WHEN i % 2 = 0 THEN NULL ELSE i % 216 + 1 END, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)
INSERT INTO resource_nodes (id, amount, updated) SELECT i, 3.0, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 216)
INSERT INTO permissions (owner, guest) SELECT i, i % 216 + 1 FROM n;
COMMIT;
)";

std::vector<NodeSpot> node_spots() {
    std::vector<NodeSpot> spots;
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i % 100) * 7.0f - 350.0f;
        const float z = static_cast<float>(i / 100) * 35.0f - 350.0f;
        spots.push_back(NodeSpot{x, z, 1.5f, 1.0f, static_cast<NodeKind>(i % 4), 0});
    }
    return spots;
}

// A folder of this run's own below the temporary directory, removed at exit,
// so that runs side by side do not share or delete each other's database.
struct RunFolder {
    std::filesystem::path path;
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ilvo-bench-world-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Made once per run: filling 324000 rows takes longer than loading them.
const std::string& full_database() {
    static const RunFolder folder;
    static const std::string path = [] {
        const std::string file = (folder.path / "server.db").string();
        Result<Database> db = open_database(file, DatabaseAccess::sole_writer);
        if (!db || !db->execute(FILL_SQL)) std::abort();
        return file;
    }();
    return path;
}

// Bytes the allocator has handed out and not taken back.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_LoadFullWorld(benchmark::State& state) {
    const std::string& path = full_database();
    Result<ItemTable> items = load_item_catalog((DATA_DIR / "items.toml").string());
    if (!items) std::abort();
    const std::vector<NodeSpot> spots = node_spots();
    std::size_t world_bytes = 0;
    std::int64_t sqlite_bytes = 0;
    std::size_t pieces = 0;
    std::size_t chests = 0;
    std::size_t machines = 0;
    for (auto _ : state) {
        ConsoleCapture quiet;
        const std::size_t before = heap_in_use();
        Result<World> world = load_world(path, *items, spots, DATA_DIR, unix_now());
        if (!world) std::abort();
        world_bytes = heap_in_use() - before;
        sqlite_bytes = sqlite3_memory_used();
        pieces = 0;
        for (const auto& [owner, list] : world->construction.pieces_by_owner) pieces += list.size();
        chests = world->construction.chests.size();
        machines = world->production.machines.size();
        benchmark::DoNotOptimize(world);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["chests"] = static_cast<double>(chests);
    state.counters["machines"] = static_cast<double>(machines);
    // The whole heap the loaded world holds, its open database included.
    state.counters["world_MiB"] = static_cast<double>(world_bytes) / (1024.0 * 1024.0);
    state.counters["of_which_sqlite_MiB"] = static_cast<double>(sqlite_bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadFullWorld)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
