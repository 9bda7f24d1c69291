#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/accounts.h"
#include "db/pieces.h"
#include "db/transaction.h"
#include "game/machine_permissions.h"
#include "server/upkeep/autosave.h"
#include "../support/reporting_child.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::ServerTest;

constexpr int ROUNDS = 20;
constexpr int ACCOUNTS = 3;
constexpr int PIECES_PER_ACCOUNT = 600;
constexpr float ROUND_STRIDE = 10000.0f;  // values of round r lie from r × stride up
constexpr std::chrono::milliseconds READY_WAIT{20000};
// Small chunks, so that a save spans many ticks and most kills land inside one.
constexpr std::size_t HP_ROWS_PER_CHUNK = 100;

// One value per part of the save, each written in a transaction of its own,
// in the order of the save; the permission is the rule write before it. The
// hit points come last, a chunk of rows per tick, so they are kept per row.
struct StoredState {
    std::string integrity;
    bool permission = false;
    std::set<double> positions;       // accounts.pos_x
    std::set<double> nodes;           // resource_nodes.amount
    std::set<double> jobs;            // machine_jobs.remaining
    std::map<double, double> hp;      // plot_pieces.id to hp
};

std::vector<std::vector<double>> rows_of(Database& db, const char* sql) {
    std::vector<std::vector<double>> rows;
    Result<Statement> statement = db.prepare(sql);
    EXPECT_TRUE(statement.ok()) << statement.error();
    if (!statement) return rows;
    while (true) {
        Result<bool> row = statement->step();
        EXPECT_TRUE(row.ok()) << row.error();
        if (!row || !*row) break;
        std::vector<double> values;
        for (int i = 0; i < sqlite3_column_count(statement->handle()); ++i) {
            values.push_back(sqlite3_column_double(statement->handle(), i));
        }
        rows.push_back(values);
    }
    return rows;
}

std::set<double> column_set(Database& db, const char* sql) {
    std::set<double> values;
    for (const std::vector<double>& row : rows_of(db, sql)) values.insert(row[0]);
    return values;
}

StoredState read_state(const std::string& path) {
    Result<Database> db = open_database(path, DatabaseAccess::read_only);
    EXPECT_TRUE(db.ok()) << db.error();
    StoredState state;
    Result<Statement> check = db->prepare("PRAGMA integrity_check");
    Result<bool> row = check ? check->step() : Result<bool>{Error{check.error()}};
    if (row.ok() && *row) {
        state.integrity = reinterpret_cast<const char*>(sqlite3_column_text(check->handle(), 0));
    }
    state.permission = !rows_of(*db, "SELECT owner FROM permissions").empty();
    state.positions = column_set(*db, "SELECT pos_x FROM accounts");
    state.nodes = column_set(*db, "SELECT amount FROM resource_nodes");
    state.jobs = column_set(*db, "SELECT remaining FROM machine_jobs");
    for (const std::vector<double>& row : rows_of(*db, "SELECT id, hp FROM plot_pieces")) state.hp[row[0]] = row[1];
    return state;
}

// The step of this round that wrote `value`; none for a value no step
// stores, as one the world held between two saves.
std::optional<int> step_of_value(double value, int round) {
    const double step = value - round * ROUND_STRIDE;
    if (step < 1.0 || step != std::floor(step)) return std::nullopt;
    return static_cast<int>(step);
}

// Which step of this round wrote a part: every row holds the same value,
// step k of round r writes r × stride + k, and 0 means the part still holds
// what the rounds before left.
std::optional<int> step_of(const std::set<double>& values, const std::set<double>& before, int round) {
    if (values == before) return 0;
    if (values.size() != 1) return std::nullopt;
    return step_of_value(*values.begin(), round);
}

// The steps the rows of the hit points hold, each found as for a part.
std::optional<std::set<int>> hp_steps_of(const StoredState& after, const StoredState& before, int round) {
    std::set<int> steps;
    for (const auto& [id, hp] : after.hp) {
        const std::optional<int> step =
            hp == before.hp.at(id) ? std::optional<int>(0) : step_of_value(hp, round);
        if (!step) return std::nullopt;
        steps.insert(*step);
    }
    return steps;
}

class Crash : public ServerTest {
protected:
    // Three players with their pieces, a kiln among them, and the guest of a
    // machine permission.
    void build_world() {
        Database db = *open_database(db_path(), DatabaseAccess::sole_writer);
        Transaction transaction = *Transaction::begin(db);
        for (int a = 0; a < ACCOUNTS; ++a) {
            accounts_.push_back(*create_account(db, fmt::format("jogador{}", a), PublicKey{std::uint8_t(a + 1)}, 1));
            for (int i = 0; i < PIECES_PER_ACCOUNT; ++i) {
                const char* kind = (a == 0 && i == 0) ? "forno_pedra" : "parede_pedra";
                const PieceValues piece{accounts_.back(),
                                        kind,
                                        std::uint8_t(i % 40),
                                        std::uint8_t(i / 40 % 40),
                                        std::uint8_t(i / 1600),
                                        0,
                                        50,
                                        100.0f};
                const std::int64_t id = *insert_piece(db, piece, 1);
                if (a == 0 && i == 0) kiln_ = static_cast<std::uint32_t>(id);
            }
        }
        ASSERT_TRUE(transaction.commit().ok());
    }

    // The child: the server on the database the last round left, saving
    // with new values as fast as it can and reporting each step it finished.
    [[noreturn]] void run_child(int round, int report) {
        Server& server = start();
        server.saves.hp_rows_per_tick = HP_ROWS_PER_CHUNK;
        World& world = server.world;
        for (int a = 0; a < ACCOUNTS; ++a) {
            world.plot_slots[static_cast<std::size_t>(a)] = PlotSlot::player(accounts_[static_cast<std::size_t>(a)]);
            PlayerSlot slot = new_player_slot(static_cast<std::uint16_t>(a), Occupant::bot(), MoveState{}, {});
            slot.account = accounts_[static_cast<std::size_t>(a)];
            server.players.slots[static_cast<std::size_t>(a)] = slot;
        }
        const std::uint16_t recipe = world.production.recipes.by_id.at("tijolo_forno_pedra");
        const std::uint32_t ready = 0;
        if (write(report, &ready, sizeof ready) != sizeof ready) _exit(2);
        for (std::uint32_t step = 1;; ++step) {
            const float value = static_cast<float>(round) * ROUND_STRIDE + static_cast<float>(step);
            if (!toggle_machine_permission(world, Actor{accounts_[0]}, accounts_[1]).ok()) _exit(3);
            for (int a = 0; a < ACCOUNTS; ++a) server.players.slots[static_cast<std::size_t>(a)].pose.x = value;
            for (ResourceNode& node : world.nodes) node.amount = value;
            for (auto& [owner, pieces] : world.construction.pieces_by_owner) {
                for (PlacedPiece& piece : pieces) piece.hp = value;
            }
            world.production.machines.at(kiln_).job = KilnJob{accounts_[0], value, 2, recipe, 50};
            clock_->advance(AUTOSAVE_INTERVAL);
            do {
                autosave(server, Tick{});
                // The pieces wear on while the save is spread over the
                // ticks; what it writes is what it copied.
                for (auto& [owner, pieces] : world.construction.pieces_by_owner) {
                    for (PlacedPiece& piece : pieces) piece.hp = value + 0.5f;
                }
            } while (autosave_under_way(server.saves));
            if (write(report, &step, sizeof step) != sizeof step) _exit(4);
        }
    }

    std::vector<std::int64_t> accounts_;
    std::uint32_t kiln_ = 0;
};

TEST_F(Crash, AServerKilledAtAnyMomentLeavesExactlyWhatItCommitted) {
    build_world();
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> delay_us(0, 25000);
    StoredState before = read_state(db_path());
    int kills_inside_a_save = 0;
    for (int round = 1; round <= ROUNDS; ++round) {
        test::ReportingChild child([&](int report) { run_child(round, report); });
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.first_report(READY_WAIT), std::optional<std::uint32_t>(0))
            << "the child never got ready, round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        const test::ReportingChild::Ending ending = child.kill_now();
        ASSERT_TRUE(ending.killed) << "the child ended by itself with " << ending.exit_code;
        const int done = static_cast<int>(ending.last_report.value_or(0));

        const StoredState after = read_state(db_path());
        ASSERT_EQ(after.integrity, "ok") << "round " << round;
        // Each part holds the step the child finished, or the next one when
        // the kill came after its commit; parts written earlier in a step are
        // never behind those written later.
        // The hit points' rows go in chunks: each holds one of these two
        // steps, and a kill inside a spread-out save leaves some of each.
        const std::optional<int> positions = step_of(after.positions, before.positions, round);
        const std::optional<int> nodes = step_of(after.nodes, before.nodes, round);
        const std::optional<int> jobs = step_of(after.jobs, before.jobs, round);
        const std::optional<std::set<int>> hp = hp_steps_of(after, before, round);
        ASSERT_TRUE(positions && nodes && jobs) << "a part holds values of two steps, round " << round;
        ASSERT_TRUE(hp) << "a row of hit points holds a value no save step wrote, round " << round;
        if (hp->size() == 2) ++kills_inside_a_save;
        std::vector<int> steps = {*positions, *nodes, *jobs};
        steps.insert(steps.end(), hp->rbegin(), hp->rend());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_TRUE(steps[i] == done || steps[i] == done + 1)
                << "round " << round << ", part " << i << " holds step " << steps[i] << ", finished " << done;
            if (i > 0) {
                EXPECT_GE(steps[i - 1], steps[i]) << "round " << round << ", part " << i;
            }
        }
        // The permission toggles once per step, before the save of that step.
        const bool toggled_at_done = before.permission != (done % 2 == 1);
        const bool toggled_at_next = before.permission != ((done + 1) % 2 == 1);
        if (*positions == done + 1) {
            EXPECT_EQ(after.permission, toggled_at_next) << "round " << round;
        } else {
            EXPECT_TRUE(after.permission == toggled_at_done || after.permission == toggled_at_next)
                << "round " << round;
        }
        before = after;
    }
    EXPECT_GT(kills_inside_a_save, 0) << "no kill landed while the hit points were half written";
}

}  // namespace
}  // namespace ilvo
