/*
 * Drives the server's periodic save with a fake clock and checks what reaches the database. The
 * Autosave fixture gives one player two stored walls. Each test changes in-memory values, moves
 * the clock on through autosave_after, and reads the rows back. Triggers from the support helpers
 * refuse chosen writes, and a held write lock stands in for another program. Together they
 * exercise failures, retries, hit-point chunks spread over ticks, departures and the final save
 * against the 30 s schedule.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "../support/db_triggers.h"
#include "../support/held_write_lock.h"
#include "../support/polling.h"
#include "db/accounts.h"
#include "db/chests.h"
#include "db/pieces.h"
#include "game/machine_save.h"
#include "server/connections/leave.h"
#include "server/upkeep/autosave.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::allow_writes;
using test::HeldWriteLock;
using test::refuse_writes;
using test::ServerTest;

// Ana's plot slot; bia_wall takes the next one, PLOT + 1.
constexpr std::uint16_t PLOT = 4;
// Kilns of plots that are not loaded: only their stores and jobs are saved.
constexpr std::uint32_t FIRST_KILN = 1000;

// Ana online on her plot with two walls, everything saved once.
class Autosave : public ServerTest {
protected:
    // Both walls go into the database at 100 hit points and are mirrored in memory under the same
    // ids, so stored and live state start equal. The console is then cleared, so err() holds only
    // what each test causes.
    void SetUp() override {
        Server& server = start();
        World& world = server.world;
        Result<std::int64_t> account = create_account(world.db, "ana", PublicKey{1}, test::TEST_NOW);
        ASSERT_TRUE(account.ok()) << account.error();
        ana_ = *account;
        world.plot_slots[PLOT] = PlotSlot::player(ana_);
        const std::uint16_t wall = world.construction.piece_table.by_id.at("parede_pedra");
        for (const std::uint8_t ax : {std::uint8_t{4}, std::uint8_t{8}}) {
            const PieceValues values{ana_, "parede_pedra", ax, 0, 0, 0, 50, 100.0f};
            Result<std::int64_t> id = insert_piece(world.db, values, test::TEST_NOW);
            ASSERT_TRUE(id.ok()) << id.error();
            world.construction.pieces_by_owner[ana_].push_back(
                PlacedPiece{static_cast<std::uint32_t>(*id), 100.0f, wall, ax, 0, 0, 0, 50});
        }
        // The 0 is the slot ana() reads, and 21 is the id the departure tests pass to client_left.
        // x = 10 is the value stored_x reads after the first save.
        human_at(0, 21, ana_, 10.0f, 20.0f);
        console_.clear();
    }

    PlayerSlot& ana() { return server_->players.slots[0]; }
    // The index follows insertion order: wall(0) has ax 4 and wall(1) has ax 8.
    PlacedPiece& wall(std::size_t i) { return server_->world.construction.pieces_by_owner.at(ana_)[i]; }

    // The clock moves on by `after`, then one autosave step.
    void autosave_after(std::chrono::nanoseconds after, const TickChanges& changes = {}) {
        clock_->advance(after);
        // A fresh Tick on each call, so autosave sees only the changes passed in.
        Tick tick;
        tick.changes = changes;
        autosave(*server_, tick);
    }

    // After flagging the failure, this returns −1 when no position is stored, so comparisons fail
    // instead of dereferencing an empty optional.
    float stored_x() {
        Result<std::optional<AccountRecord>> record = find_account(server_->world.db, "ana");
        EXPECT_TRUE(record.ok() && record->has_value() && (*record)->position.has_value());
        return (record.ok() && record->has_value() && (*record)->position) ? (*record)->position->x : -1.0f;
    }

    // The tests compare this against values listed as wall(0), wall(1), then Bia's wall.
    std::vector<float> stored_hp() {
        Result<std::vector<StoredPiece>> rows = load_plot_pieces(server_->world.db);
        EXPECT_TRUE(rows.ok());
        std::vector<float> hp;
        for (const StoredPiece& row : rows.value()) hp.push_back(row.hp);
        return hp;
    }

    // A wall of Bia's on a plot of her own, written at 100.
    PlacedPiece& bia_wall() {
        World& world = server_->world;
        Result<std::int64_t> bia = create_account(world.db, "bia", PublicKey{2}, test::TEST_NOW);
        EXPECT_TRUE(bia.ok()) << bia.error();
        // A plot of her own keeps her wall apart from Ana's, so a departure can be checked to
        // write one owner's rows only.
        world.plot_slots[PLOT + 1] = PlotSlot::player(*bia);
        const PieceValues values{*bia, "parede_pedra", 4, 0, 0, 0, 50, 100.0f};
        Result<std::int64_t> id = insert_piece(world.db, values, test::TEST_NOW);
        EXPECT_TRUE(id.ok()) << id.error();
        const std::uint16_t type = world.construction.piece_table.by_id.at("parede_pedra");
        std::vector<PlacedPiece>& pieces = world.construction.pieces_by_owner[*bia];
        pieces.push_back(PlacedPiece{static_cast<std::uint32_t>(*id), 100.0f, type, 4, 0, 0, 0, 50});
        return pieces.back();
    }

    // An autosave of one row per tick that has written the first wall (at
    // 90) and copied the second one at 80.
    void begin_save_with_one_row_left() {
        // With one row per tick, the first tick writes the players and wall(0) at 90, leaving the
        // copy of wall(1) at 80 for the next tick.
        server_->saves.hp_rows_per_tick = 1;
        wall(0).hp = 90.0f;
        wall(1).hp = 80.0f;
        autosave_after(seconds(30));
        ASSERT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));
        ASSERT_TRUE(autosave_under_way(server_->saves));
    }

    // `count` kilns whose last write failed, the i-th with i + 1 clay in it.
    std::vector<std::uint32_t> unsaved_kilns(std::size_t count) {
        const std::uint16_t clay = *find_item(server_->world.item_table, "argila");
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < count; ++i) {
            MachineState kiln = new_machine_state(1);
            kiln.input[0] = ItemStack{clay, i + 1, 0, 50};
            // save_pending marks the kiln as unwritten, so the next save must store it; the
            // distinct clay counts make the stores differ.
            kiln.save_pending = true;
            server_->world.production.machines.insert_or_assign(FIRST_KILN + i, std::move(kiln));
            ids.push_back(FIRST_KILN + i);
        }
        return ids;
    }

    // How many of the kilns have their input store in the database, and how
    // many are marked for the next save.
    std::size_t stored_kilns(const std::vector<std::uint32_t>& ids) {
        // A kiln counts as stored when its id is a key of the loaded chest items.
        Result<std::map<std::int64_t, std::string>> stores = load_chest_items(server_->world.db);
        EXPECT_TRUE(stores.ok());
        return static_cast<std::size_t>(
            std::ranges::count_if(ids, [&](std::uint32_t id) { return stores.ok() && stores->contains(id); }));
    }
    std::size_t pending_kilns(const std::vector<std::uint32_t>& ids) {
        const auto& machines = server_->world.production.machines;
        return static_cast<std::size_t>(
            std::ranges::count_if(ids, [&](std::uint32_t id) { return machines.at(id).save_pending; }));
    }

    // A running total; tests take its difference across one step to count that step's waits.
    std::uint64_t lock_waits_asked() const { return server_->world.db.lock_wait_counts().asked; }

    std::int64_t ana_ = 0;
};

TEST_F(Autosave, EverythingIsSavedEvery30sFromTheEndOfTheLastSave) {
    autosave_after(seconds(29) + milliseconds(999));
    EXPECT_FALSE(find_account(server_->world.db, "ana")->value().position.has_value()) << "not yet";

    autosave_after(milliseconds(1));
    EXPECT_EQ(stored_x(), 10.0f) << "30 s after the start";

    ana().pose.x = 11.0f;
    // This is 59 s after the start but only 29 s after the first save, so nothing is written yet.
    autosave_after(seconds(29));
    EXPECT_EQ(stored_x(), 10.0f);
    autosave_after(seconds(1));
    EXPECT_EQ(stored_x(), 11.0f) << "30 s after the last one";
    EXPECT_TRUE(err().empty());
}

TEST_F(Autosave, ARefusedSaveIsOneLineAndTheNextWritesEverything) {
    wall(0).hp = 90.0f;
    // The condition "1" makes the trigger refuse every update of the table, so both parts fail and
    // each logs one line.
    refuse_writes(server_->world.db, "accounts", "UPDATE", "1");
    refuse_writes(server_->world.db, "plot_pieces", "UPDATE", "1");

    autosave_after(seconds(30));
    EXPECT_EQ(err(), (std::vector<std::string>{"[db] autosave: refused by test", "[db] save pieces: refused by test"}));
    EXPECT_EQ(stored_hp(), (std::vector<float>{100.0f, 100.0f}));

    allow_writes(server_->world.db, "accounts");
    allow_writes(server_->world.db, "plot_pieces");
    console_.clear();
    // A failed save restarts the 30 s wait instead of retrying early, and the unwritten wall stays
    // due, so the later save still writes its 90.
    autosave_after(seconds(29));
    EXPECT_EQ(stored_hp(), (std::vector<float>{100.0f, 100.0f})) << "the next attempt is 30 s later";
    autosave_after(seconds(1));
    EXPECT_TRUE(err().empty());
    EXPECT_EQ(stored_x(), 10.0f);
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f})) << "nothing lost";
}

TEST_F(Autosave, OnlyPiecesWhoseHitPointsMovedAreWrittenAgain) {
    wall(0).hp = 90.0f;
    autosave_after(seconds(30));
    ASSERT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));

    // Writing the unchanged wall now fails, so a save that touches it shows.
    refuse_writes(server_->world.db, "plot_pieces", "UPDATE", fmt::format("old.id = {}", wall(1).id));
    wall(0).hp = 80.0f;
    autosave_after(seconds(30));
    EXPECT_TRUE(err().empty());
    EXPECT_EQ(stored_hp(), (std::vector<float>{80.0f, 100.0f}));
}

TEST_F(Autosave, APieceARuleRewroteIsWrittenEvenWhenItsValueLooksSaved) {
    wall(0).hp = 90.0f;
    autosave_after(seconds(30));
    // A repair wrote its row and the tick reported it; the wall then wore
    // back to the very value the last autosave wrote.
    ASSERT_TRUE(
        server_->world.db.execute(fmt::format("UPDATE plot_pieces SET hp = 150 WHERE id = {}", wall(0).id).c_str())
            .ok());
    TickChanges repaired;
    repaired.pieces_changed.emplace_back(PLOT, wall(0));
    repaired.pieces_stored.push_back(wall(0).id);
    autosave_after(seconds(1), repaired);
    // The 1 s and 29 s together reach 30 s after the previous save, so this is the save that must
    // rewrite 90.
    autosave_after(seconds(29));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));
}

TEST_F(Autosave, TheHitPointsGoOutAChunkPerTickAsTheyWereWhenTheSaveBegan) {
    begin_save_with_one_row_left();
    EXPECT_EQ(stored_x(), 10.0f) << "the players go out in the first tick";
    // This change comes after the copy was taken, so the remaining chunk still writes 80.
    wall(1).hp = 70.0f;
    autosave_after(milliseconds(16));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 80.0f})) << "the copied value, not the one of now";
    EXPECT_FALSE(autosave_under_way(server_->saves));

    // The next save is timed from the end of the last chunk, so 29.999 s after it nothing starts.
    autosave_after(seconds(29) + milliseconds(999));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 80.0f}));
    autosave_after(milliseconds(1));
    EXPECT_TRUE(autosave_under_way(server_->saves)) << "30 s after the last chunk";
    autosave_after(milliseconds(16));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 70.0f}));
    EXPECT_TRUE(err().empty());
}

TEST_F(Autosave, ARepairWhileTheSaveIsUnderWayKeepsItsRow) {
    begin_save_with_one_row_left();
    // This stands in for a rule that wrote the row itself and reported it; the save under way must
    // drop its older copy of 80.
    ASSERT_TRUE(
        server_->world.db.execute(fmt::format("UPDATE plot_pieces SET hp = 150 WHERE id = {}", wall(1).id).c_str())
            .ok());
    wall(1).hp = 150.0f;
    TickChanges repaired;
    repaired.pieces_changed.emplace_back(PLOT, wall(1));
    repaired.pieces_stored.push_back(wall(1).id);
    autosave_after(milliseconds(16), repaired);
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 150.0f})) << "the older copy is not written over it";
    EXPECT_FALSE(autosave_under_way(server_->saves));
}

TEST_F(Autosave, ADepartureWhileTheSaveIsUnderWayKeepsItsRows) {
    begin_save_with_one_row_left();
    wall(1).hp = 60.0f;
    Tick tick;
    // A departure writes the leaving player's pieces at once, here 60, while the save under way
    // still holds 80 for that row.
    client_left(*server_, tick, 21, DisconnectReason{DisconnectKind::DisconnectedByClient});
    ASSERT_EQ(stored_hp(), (std::vector<float>{90.0f, 60.0f}));
    autosave_after(milliseconds(16));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 60.0f})) << "the older copy is not written over it";
    EXPECT_TRUE(err().empty());
}

TEST_F(Autosave, ADepartureWritesTheLeavingPlayersPiecesAndNoOthers) {
    PlacedPiece& other = bia_wall();
    wall(0).hp = 90.0f;
    other.hp = 50.0f;
    Tick tick;
    client_left(*server_, tick, 21, DisconnectReason{DisconnectKind::DisconnectedByClient});
    // Bia stays on her plot, so her wall keeps 100 in the database until the autosave writes 50.
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f, 100.0f})) << "Bia's wall waits for the autosave";
    autosave_after(seconds(30));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f, 50.0f}));
    EXPECT_TRUE(err().empty());
}

// Declared ahead because the case struct's function pointers take the fixture by reference.
class FailedDepartures;

struct FailedDepartureCase {
    const char* name;
    // Before Ana's wall wears to 90 and she leaves while her plot's rows
    // cannot be written; may be null.
    void (*before)(FailedDepartures&);
    // After she left, up to the save that must write what her departure
    // could not; her wall's row then holds `expected` hit points.
    void (*after)(FailedDepartures&);
    float expected;
};

// The using declarations make the fixture's protected members public. This lets the capture-less
// lambdas in FAILED_DEPARTURES, which are not members, reach them.
class FailedDepartures : public Autosave, public ::testing::WithParamInterface<FailedDepartureCase> {
public:
    using Autosave::ana_;
    using Autosave::autosave_after;
    using Autosave::stored_hp;
    using Autosave::wall;
    using ServerTest::server_;
};

// Each case ends in a save that must carry the hit points the failed departure left unwritten.
const FailedDepartureCase FAILED_DEPARTURES[] = {
    {"TheNextAutosave", nullptr, [](FailedDepartures& t) { t.autosave_after(seconds(30)); }, 90.0f},
    {"TheFinalSave", nullptr, [](FailedDepartures& t) { save_server_state(*t.server_, "final save"); }, 90.0f},
    // Her wall's copy in the save under way is older than her departure.
    {"TheAutosaveAfterTheOneUnderWay",
     [](FailedDepartures& t) {
         t.server_->saves.hp_rows_per_tick = 1;
         t.autosave_after(seconds(30));
         ASSERT_TRUE(autosave_under_way(t.server_->saves));
     },
     [](FailedDepartures& t) {
         t.autosave_after(milliseconds(16));
         ASSERT_FALSE(autosave_under_way(t.server_->saves));
         // The next save starts 30 s after this chunk ends, and it is the one expected to write
         // 90.
         t.autosave_after(seconds(30));
     },
     90.0f},
    {"TheAutosaveAfterSheCameBackAndWoreItFurther", nullptr,
     [](FailedDepartures& t) {
         // Giving her the plot again stands in for her return. Her wall then wears to 70, and the
         // save must write that instead of the 90 left from the departure.
         t.server_->world.plot_slots[PLOT] = PlotSlot::player(t.ana_);
         t.wall(0).hp = 70.0f;
         t.autosave_after(seconds(30));
     },
     70.0f},
};

TEST_P(FailedDepartures, WriteTheLeavingPlotWithTheNextSave) {
    if (GetParam().before != nullptr) GetParam().before(*this);
    wall(0).hp = 90.0f;
    // Every update of plot_pieces is refused, so the departure's write fails with one logged line.
    refuse_writes(server_->world.db, "plot_pieces", "UPDATE", "1");
    Tick tick;
    client_left(*server_, tick, 21, DisconnectReason{DisconnectKind::DisconnectedByClient});
    EXPECT_EQ(err(), (std::vector<std::string>{"[db] save pieces: refused by test"}));
    // Confirms the refusal held, so a later 90 can only come from the case's own save.
    ASSERT_NE(stored_hp().front(), 90.0f);
    allow_writes(server_->world.db, "plot_pieces");
    console_.clear();

    GetParam().after(*this);
    EXPECT_EQ(stored_hp().front(), GetParam().expected);
    EXPECT_TRUE(err().empty());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Saves, FailedDepartures, ::testing::ValuesIn(FAILED_DEPARTURES),
                         [](const ::testing::TestParamInfo<FailedDepartureCase>& info) { return info.param.name; });

TEST_F(Autosave, TheFinalSaveOvertakesASaveUnderWayWithTheValuesOfNow) {
    begin_save_with_one_row_left();
    wall(0).hp = 85.0f;
    wall(1).hp = 70.0f;
    // Writes the values of now for every row, 85 and 70 instead of the copied 80, and ends the
    // save under way.
    save_server_state(*server_, "final save");
    EXPECT_EQ(stored_hp(), (std::vector<float>{85.0f, 70.0f}));
    EXPECT_FALSE(autosave_under_way(server_->saves));
    EXPECT_TRUE(err().empty());
}

TEST_F(Autosave, AChunkThatFailsEndsTheSaveAndTheNextOneWritesTheRest) {
    // Refusing wall(1) before the save begins lets the first tick write wall(0) and makes the
    // second tick's chunk fail.
    refuse_writes(server_->world.db, "plot_pieces", "UPDATE", fmt::format("old.id = {}", wall(1).id));
    begin_save_with_one_row_left();
    autosave_after(milliseconds(16));
    EXPECT_EQ(err(), (std::vector<std::string>{"[db] save pieces: refused by test"}));
    // A failed chunk abandons the rest of the save instead of trying again on the next tick.
    EXPECT_FALSE(autosave_under_way(server_->saves));

    allow_writes(server_->world.db, "plot_pieces");
    autosave_after(seconds(29));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f})) << "the next attempt is 30 s later";
    autosave_after(seconds(1));
    autosave_after(milliseconds(16));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 80.0f}));
    // console_ was not cleared, so this single line is the earlier failure, which means the later
    // save logged nothing.
    EXPECT_EQ(err(), (std::vector<std::string>{"[db] save pieces: refused by test"}));
}

TEST_F(Autosave, AnotherProgramsWriteLockCostsATickOneWaitAndTheNextSaveWritesEverything) {
    const std::vector<std::uint32_t> kilns = unsaved_kilns(3);
    const std::uint32_t first_kiln = machines_to_save(server_->world).front();
    wall(0).hp = 90.0f;
    // Takes the write lock through a second connection to the same file, as another program would.
    HeldWriteLock other(db_path());
    clock_->advance(seconds(30));
    // Waits are counted from here, so only this tick's are compared.
    const std::uint64_t asked = lock_waits_asked();
    run_tick(*server_);
    // The players' save waits for the lock once, for as long as a tick may;
    // the nodes, the kilns and the pieces then give up at once.
    EXPECT_EQ(lock_waits_asked() - asked, TICK_LOCK_WAIT_STEPS + 4);
    EXPECT_EQ(err(),
              (std::vector<std::string>{"[db] autosave: database is locked", "[db] save nodes: database is locked",
                                        fmt::format("[db] save machine {}: database is locked", first_kiln),
                                        "[db] save pieces: database is locked"}));
    // One failed kiln write leaves all three kilns pending, not just the one that was tried.
    EXPECT_EQ(pending_kilns(kilns), 3u);
    EXPECT_FALSE(autosave_under_way(server_->saves)) << "the rest is left for the next save";

    other.let_go();
    console_.clear();
    clock_->advance(seconds(30));
    run_tick(*server_);
    EXPECT_TRUE(err().empty());
    EXPECT_EQ(stored_kilns(kilns), 3u);
    EXPECT_EQ(pending_kilns(kilns), 0u);
    EXPECT_EQ(stored_x(), 10.0f);
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));
}

TEST_F(Autosave, AChunkOfKilnsThatMeetsALockLeavesEveryKilnOfTheSaveToTheNextOne) {
    // Six more kilns than one tick takes, so the save needs more than one chunk of kilns.
    const std::vector<std::uint32_t> kilns = unsaved_kilns(KILNS_PER_TICK + 6);
    begin_autosave(*server_);
    HeldWriteLock other(db_path());
    // continue_autosave is called directly, so the tick's wait budget is set here by hand.
    server_->world.db.allow_lock_waits(LockWaits{.in_all = TICK_LOCK_WAIT_STEPS});
    const std::uint64_t asked = lock_waits_asked();
    continue_autosave(server_->world, server_->saves);
    // The first kiln waits; its chunk and the pieces' give up after it.
    EXPECT_EQ(lock_waits_asked() - asked, TICK_LOCK_WAIT_STEPS + 2);
    // Even the kilns in chunks that were never tried stay pending.
    EXPECT_EQ(pending_kilns(kilns), kilns.size());
    EXPECT_FALSE(autosave_under_way(server_->saves));

    other.let_go();
    console_.clear();
    autosave_after(seconds(30));
    autosave_after(milliseconds(16));
    EXPECT_TRUE(err().empty());
    EXPECT_EQ(stored_kilns(kilns), kilns.size());
    EXPECT_EQ(pending_kilns(kilns), 0u);
}

TEST_F(Autosave, TheFinalSaveWaitsLongerForAnotherProgramsLockAndSaysSo) {
    const std::vector<std::uint32_t> kilns = unsaved_kilns(3);
    wall(0).hp = 90.0f;
    HeldWriteLock other(db_path());
    const std::string notice =
        fmt::format("[db] final save: another program holds the database's write lock; waiting up to {} s for it",
                    FINAL_SAVE_LOCK_WAIT.count());
    // The other program lets go once the stop has said it waits.
    std::thread letting_go([&] {
        // Waits up to 30 s for the notice on the error stream before letting go, so the save is
        // known to be inside its longer wait.
        const bool told =
            test::poll_until([] {}, [&] { return !console_.texts(Stream::err).empty(); }, std::chrono::seconds(30));
        EXPECT_TRUE(told);
        other.let_go();
    });
    // This blocks in the lock wait until the other thread lets go; the join after it ensures that
    // thread's expectations have run.
    save_for_stop(*server_);
    letting_go.join();
    // The notice is the only line, so once the lock was free nothing else failed.
    EXPECT_EQ(err(), std::vector<std::string>{notice});
    EXPECT_EQ(stored_kilns(kilns), 3u);
    EXPECT_EQ(stored_x(), 10.0f);
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));
}

}  // namespace
}  // namespace ilvo
