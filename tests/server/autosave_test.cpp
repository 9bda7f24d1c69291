#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>

#include "../support/db_triggers.h"
#include "db/accounts.h"
#include "db/pieces.h"
#include "server/autosave.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::allow_writes;
using test::refuse_writes;
using test::ServerTest;

constexpr std::uint16_t PLOT = 4;

// Ana online on her plot with two walls, everything saved once.
class Autosave : public ServerTest {
protected:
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
        human_at(0, 21, ana_, 10.0f, 20.0f);
        console_.clear();
    }

    PlayerSlot& ana() { return server_->players.slots[0]; }
    PlacedPiece& wall(std::size_t i) { return server_->world.construction.pieces_by_owner.at(ana_)[i]; }

    // The clock moves on by `after`, then one autosave step.
    void autosave_after(std::chrono::nanoseconds after, const TickChanges& changes = {}) {
        clock_->advance(after);
        Tick tick;
        tick.changes = changes;
        autosave(*server_, tick);
    }

    float stored_x() {
        Result<std::optional<AccountRecord>> record = find_account(server_->world.db, "ana");
        EXPECT_TRUE(record.ok() && record->has_value() && (*record)->position.has_value());
        return (record.ok() && record->has_value() && (*record)->position) ? (*record)->position->x : -1.0f;
    }

    std::vector<float> stored_hp() {
        Result<std::vector<StoredPiece>> rows = load_plot_pieces(server_->world.db);
        EXPECT_TRUE(rows.ok());
        std::vector<float> hp;
        for (const StoredPiece& row : rows.value()) hp.push_back(row.hp);
        return hp;
    }

    std::int64_t ana_ = 0;
};

TEST_F(Autosave, EverythingIsSavedEvery30sFromTheEndOfTheLastSave) {
    autosave_after(seconds(29) + milliseconds(999));
    EXPECT_FALSE(find_account(server_->world.db, "ana")->value().position.has_value()) << "not yet";

    autosave_after(milliseconds(1));
    EXPECT_EQ(stored_x(), 10.0f) << "30 s after the start";

    ana().pose.x = 11.0f;
    autosave_after(seconds(29));
    EXPECT_EQ(stored_x(), 10.0f);
    autosave_after(seconds(1));
    EXPECT_EQ(stored_x(), 11.0f) << "30 s after the last one";
    EXPECT_TRUE(err().empty());
}

TEST_F(Autosave, ARefusedSaveIsOneLineAndTheNextWritesEverything) {
    wall(0).hp = 90.0f;
    refuse_writes(server_->world.db, "accounts", "UPDATE", "1");
    refuse_writes(server_->world.db, "plot_pieces", "UPDATE", "1");

    autosave_after(seconds(30));
    EXPECT_EQ(err(), (std::vector<std::string>{"[db] autosave: refused by test", "[db] save pieces: refused by test"}));
    EXPECT_EQ(stored_hp(), (std::vector<float>{100.0f, 100.0f}));

    allow_writes(server_->world.db, "accounts");
    allow_writes(server_->world.db, "plot_pieces");
    console_.clear();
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
    autosave_after(seconds(1), repaired);
    autosave_after(seconds(29));
    EXPECT_EQ(stored_hp(), (std::vector<float>{90.0f, 100.0f}));
}

}  // namespace
}  // namespace ilvo
