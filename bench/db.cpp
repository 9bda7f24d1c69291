// A full world in the database: 216 accounts and 216 plots of 1500 pieces
// (324,000 piece rows). The hit-point flush writes every piece at each
// autosave on the server's tick thread, so its time is the one that counts.
// Apart from it, a book of 100,000 accounts, each with a full inventory, for
// the login's name lookup and the start's check of stored item ids.

#include "common/console.h"
#include "db/accounts.h"
#include "db/database.h"
#include "db/pieces.h"
#include "db/resource_nodes.h"
#include "db/transaction.h"
#include "game/unknown_stored_items.h"
#include "items/item_catalog.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

// 216 plots of 1500 pieces give the 324,000 piece rows that BM_LoadPlotPieces expects back.
constexpr int PLOTS = 216;
constexpr int PIECES_PER_PLOT = 1500;
constexpr int NODES = 1000;
constexpr int BOOK_ACCOUNTS = 100000;

// Owns one scratch database and its folder. The destructor closes the database before deleting the
// folder, so no open handle is left on files that are being removed.
struct BenchWorld {
    std::filesystem::path dir;
    std::optional<Database> db;
    std::vector<std::int64_t> accounts;
    std::vector<PieceHp> piece_hp;

    ~BenchWorld() {
        db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Setup runs inside the static initialisers of world() and account_book(), where no benchmark
// State is at hand to skip with, so any failure ends the whole program.
void fail(const std::string& what) {
    console_err(fmt::format("bench setup: {}", what));
    std::exit(1);
}

// mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is passed as the
// string's writable buffer.
std::filesystem::path temporary_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ilvo-bench-db-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    return pattern;
}

std::unique_ptr<BenchWorld> build_world() {
    auto made_world = std::make_unique<BenchWorld>();
    BenchWorld& made = *made_world;
    made.dir = temporary_folder();
    Result<Database> opened = open_database((made.dir / "server.db").string(), DatabaseAccess::sole_writer);
    if (!opened) fail(opened.error());
    made.db.emplace(std::move(opened).value());
    Database& db = *made.db;

    // Built in one transaction so that setting up takes seconds, not minutes.
    Result<Transaction> transaction = Transaction::begin(db);
    if (!transaction) fail(transaction.error());
    for (int plot = 0; plot < PLOTS; ++plot) {
        // Only the first key byte differs, so the 216 accounts get distinct keys; plot indices 0
        // to 215 fit in one byte.
        PublicKey key{};
        key[0] = static_cast<std::uint8_t>(plot);
        Result<std::int64_t> account = create_account(db, fmt::format("jogador{}", plot), key, 1);
        if (!account) fail(account.error());
        made.accounts.push_back(*account);
    }
    // Players build at the same time, so the ids of one plot's pieces lie
    // spread among everyone else's.
    std::vector<std::vector<PieceHp>> by_plot(PLOTS);
    // With the plot loop inside the piece loop, consecutive pieces of one plot are inserted 216
    // rows apart.
    for (int i = 0; i < PIECES_PER_PLOT; ++i) {
        for (int plot = 0; plot < PLOTS; ++plot) {
            // Within a plot, i % 40 and i / 40 spread the 1500 pieces over 40 columns and rows 0
            // to 37. Each piece starts at 240 hit points, the value also recorded for the flush.
            const PieceValues piece{made.accounts[static_cast<std::size_t>(plot)],
                                    "parede_tijolo",
                                    static_cast<std::uint8_t>(i % 40),
                                    static_cast<std::uint8_t>(i / 40),
                                    static_cast<std::uint8_t>(i % 4),
                                    static_cast<std::uint8_t>(i % 4),
                                    60,
                                    240.0f};
            Result<std::int64_t> id = insert_piece(db, piece, 1);
            if (!id) fail(id.error());
            by_plot[static_cast<std::size_t>(plot)].push_back({*id, 240.0f});
        }
    }
    // The flush lists plot after plot, each plot's pieces in their own order.
    for (const std::vector<PieceHp>& plot : by_plot)
        made.piece_hp.insert(made.piece_hp.end(), plot.begin(), plot.end());
    // Until this commit nothing is written for good. A failed commit exits, so no benchmark ever
    // sees a half-built world.
    if (Status committed = transaction->commit(); !committed) fail(committed.error());
    return made_world;
}

BenchWorld& world() {
    // A function-local static is built on first use and then shared by every benchmark that calls
    // world(). It is destroyed at exit, which removes the folder.
    static const std::unique_ptr<BenchWorld> bench = build_world();
    return *bench;
}

// Each line names one of the eight ids that book_items puts in its table.
constexpr const char* BOOK_INVENTORY =
    "0 pedra 150 55\n1 tijolo_recuperado 200 60\n2 madeira 150 65\n3 pa 1 50 38\n4 argila 40 70\n"
    "5 entulho 90 20\n6 picareta 1 60 41\n7 machado 1 45 30\n";

// Each id's index is taken from items.size() before the push, so by_id maps "pedra" to 0, up to
// "machado" at 7.
ItemTable book_items() {
    ItemTable table;
    for (const char* id : {"pedra", "tijolo_recuperado", "madeira", "pa", "argila", "entulho", "picareta", "machado"}) {
        table.by_id.emplace(id, static_cast<std::uint16_t>(table.items.size()));
        table.items.push_back(ItemDef{id, id, 50, 0});
    }
    return table;
}

// Half the names in ASCII letters, half with letters beyond them.
std::unique_ptr<BenchWorld> build_account_book() {
    // Builds its own database apart from world(), in one transaction: 100,000 accounts, each saved
    // with BOOK_INVENTORY.
    auto book = std::make_unique<BenchWorld>();
    book->dir = temporary_folder();
    Result<Database> opened = open_database((book->dir / "server.db").string(), DatabaseAccess::sole_writer);
    if (!opened) fail(opened.error());
    book->db.emplace(std::move(opened).value());
    Result<Transaction> transaction = Transaction::begin(*book->db);
    if (!transaction) fail(transaction.error());
    for (int i = 0; i < BOOK_ACCOUNTS; ++i) {
        // Even i gets an ASCII name and odd i gets a name beyond ASCII. So 77776 gives
        // jogador77776 and 88887 gives Ñandú88887, the two stored names that ASKED_NAMES asks for.
        const std::string name = i % 2 == 0 ? fmt::format("jogador{}", i) : fmt::format("Ñandú{}", i);
        Result<std::int64_t> account = create_account(*book->db, name, PublicKey{}, 1);
        if (!account) fail(account.error());
        if (Status saved = save_player_items(*book->db, *account, BOOK_INVENTORY, ""); !saved) fail(saved.error());
    }
    if (Status committed = transaction->commit(); !committed) fail(committed.error());
    return book;
}

BenchWorld& account_book() {
    static const std::unique_ptr<BenchWorld> book = build_account_book();
    return *book;
}

// Every iteration writes new values, as the decay between autosaves does.
void BM_FlushPieceHp(benchmark::State& state) {
    BenchWorld& bench = world();
    // The rows are copied so that lowering hit points here leaves the shared world's list as it
    // was.
    std::vector<PieceHp> rows = bench.piece_hp;
    float hp = 240.0f;
    for (auto _ : state) {
        // Timing pauses while the rows are rewritten, so only save_piece_hp is measured. The value
        // drops 0.25 per iteration, reaching 239.0 after four.
        state.PauseTiming();
        hp -= 0.25f;
        for (PieceHp& row : rows) row.hp = hp;
        state.ResumeTiming();
        const Status saved = save_piece_hp(*bench.db, rows);
        if (!saved) state.SkipWithError(saved.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
// Real time also counts the time the thread waits on the database; CPU time would leave that out.
BENCHMARK(BM_FlushPieceHp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePlayers(benchmark::State& state) {
    BenchWorld& bench = world();
    std::vector<AccountSaveRow> rows;
    for (const std::int64_t id : bench.accounts) {
        // Every account gets the same strings and position, except its own id.
        rows.push_back({"pedra 150 55 0\ntijolo_recuperado 200 60 0\nmadeira 150 65 0\npa 1 50 38\n",
                        "checked 1700000000\ncoleta 1234.5 1300 1700000000\nalvenaria 250 250 1699990000\n", "olaria",
                        id, 12.5f, 0.0f, -40.25f, 1.5f});
    }
    for (auto _ : state) {
        // Moving x half a unit each iteration makes every save write a changed value.
        for (AccountSaveRow& row : rows) row.x += 0.5f;
        const Status saved = save_players(*bench.db, rows);
        if (!saved) state.SkipWithError(saved.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_SavePlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveResourceNodes(benchmark::State& state) {
    BenchWorld& bench = world();
    std::vector<NodeAmount> rows;
    // Node ids run from 0 to 999, each starting at 12.
    for (std::uint32_t id = 0; id < NODES; ++id) rows.push_back({id, 12.0f});
    std::int64_t now = 1700000000;
    for (auto _ : state) {
        for (NodeAmount& row : rows) row.amount -= 0.001f;
        // ++now gives each save a timestamp one second after the last.
        const Status saved = save_resource_nodes(*bench.db, rows, ++now);
        if (!saved) state.SkipWithError(saved.error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_SaveResourceNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPlotPieces(benchmark::State& state) {
    BenchWorld& bench = world();
    std::size_t loaded = 0;
    for (auto _ : state) {
        Result<std::vector<StoredPiece>> pieces = load_plot_pieces(*bench.db);
        if (!pieces) {
            state.SkipWithError(pieces.error().c_str());
            break;
        }
        loaded = pieces->size();
        benchmark::DoNotOptimize(pieces->data());
    }
    // Only the last iteration's count is checked. It must equal the 324,000 pieces inserted.
    if (loaded != bench.piece_hp.size()) state.SkipWithError("not every piece came back");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(loaded));
}
BENCHMARK(BM_LoadPlotPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The names a login asks for, in another letter case than stored.
struct AskedName {
    const char* name;
    bool stored;
};
// DenseRange(0, 2) runs one case per entry, indexed through state.range(0).
constexpr AskedName ASKED_NAMES[] = {
    {"JOGADOR77776", true},  // ASCII
    {"ñANDÚ88887", true},    // beyond ASCII
    {"ninguém", false},      // a new name
};

void BM_FindAccount(benchmark::State& state) {
    BenchWorld& book = account_book();
    const AskedName& asked = ASKED_NAMES[state.range(0)];
    state.SetLabel(asked.name);
    for (auto _ : state) {
        Result<std::optional<AccountRecord>> found = find_account(*book.db, asked.name);
        // A case name must find its stored account and a new name must find none. For example,
        // JOGADOR77776 must match jogador77776, and ninguém must come back empty.
        if (!found || found->has_value() != asked.stored) {
            state.SkipWithError("the lookup went wrong");
            break;
        }
        benchmark::DoNotOptimize(found->has_value());
    }
}
BENCHMARK(BM_FindAccount)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Once per server start, before the world loads.
void BM_RefuseUnknownStoredItems(benchmark::State& state) {
    BenchWorld& book = account_book();
    const ItemTable items = book_items();
    // The book holds no chest or kiln, so no piece type is asked for.
    const PieceTable pieces;
    for (auto _ : state) {
        const Status known = refuse_unknown_stored_items(*book.db, items, pieces);
        if (!known) {
            state.SkipWithError(known.error().c_str());
            break;
        }
    }
    // Items are counted as accounts, so the rate reads as accounts checked per second.
    state.SetItemsProcessed(state.iterations() * BOOK_ACCOUNTS);
}
BENCHMARK(BM_RefuseUnknownStoredItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ilvo
