// Repairing a piece of the player's own plot: the list and the row follow.

#include "game/repair_request.h"
#include "../support/building_world.h"
#include "db/pieces.h"
#include "game/plot_pieces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Fixture for repairs on a player's own plot. Each test reads the piece both from memory and from
// the database rows.
class RepairRequest : public test::BuildingWorld {
protected:
    // A stone wall worn down to 90 % of its maximum, in memory and stored.
    PlacedPiece worn_wall() {
        // build returns a copy. The piece held in the world is changed and the copy is brought in
        // line with it, so callers can compare against it.
        PlacedPiece wall = build("parede_pedra", 2, 1, 0, 1);
        PlacedPiece& held = world().construction.pieces_by_owner.at(test::ALICE).back();
        held.hp = piece_max_hp(def("parede_pedra"), held) * 0.9f;
        wall.hp = held.hp;
        // Writes the lowered hit points, so the stored row starts worn as well.
        flush_piece_hp(world());
        return wall;
    }

    // Reads the stored hit points of the piece with this id, or -1 when no row has it.
    float stored_hp(std::uint32_t id) {
        Result<std::vector<StoredPiece>> rows = load_plot_pieces(world().db);
        EXPECT_TRUE(rows.ok());
        for (const StoredPiece& row : *rows) {
            if (row.id == id) return row.hp;
        }
        return -1.0f;
    }
};

TEST_F(RepairRequest, RestoresTheListAndTheRow) {
    // The floor is built first, so the wall is the owner's second piece, index 1 below.
    build("piso_pedra", 1, 1);
    const PlacedPiece wall = worn_wall();
    const float max = piece_max_hp(def("parede_pedra"), wall);
    const Result<RepairOutcome> outcome =
        repair_request(world(), Actor{test::ALICE, materials(), {}, at_slot(2, 1)}, wall.id);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->plot, test::ALICE_PLOT);
    EXPECT_EQ(outcome->piece.hp, max);
    EXPECT_EQ(outcome->player.notice, "Parede de pedra reparada");
    EXPECT_EQ(pieces_of(test::ALICE)[1].hp, max);
    EXPECT_EQ(stored_hp(wall.id), max);
}

TEST_F(RepairRequest, RefusalsBeforeTheRepair) {
    const PlacedPiece wall = worn_wall();
    // Gives the other account a plot so its floor can be built.
    world().plot_slots[5] = PlotSlot::player(test::BRUNO);
    const PlacedPiece theirs = build("piso_pedra", 1, 1, 0, 0, test::BRUNO);
    const struct {
        const char* name;
        std::int64_t account;
        Vec3 feet;
        std::uint32_t id;
        const char* refusal;
    } cases[] = {
        {"another player's piece", test::ALICE, at_slot(1, 1), theirs.id, "Só o dono pode mexer nesta peça"},
        {"an id nobody has", test::ALICE, at_slot(1, 1), 9999, "Só o dono pode mexer nesta peça"},
        {"no plot loaded", 77, at_slot(1, 1), wall.id, "Você não tem lote carregado"},
        {"out of reach", test::ALICE, at_slot(12, 1), wall.id, "Longe demais"},
        {"without materials", test::ALICE, at_slot(2, 1), wall.id, "Para reparar faltam: 1 Argamassa, 1 Pedra"},
    };
    for (const auto& c : cases) {
        // Every case has no materials. So the refusals for ownership, plot and reach come before
        // the materials check.
        const Result<RepairOutcome> outcome = repair_request(world(), Actor{c.account, {}, {}, c.feet}, c.id);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        // Each refusal leaves the worn wall's hit points unchanged.
        EXPECT_EQ(pieces_of(test::ALICE).back().hp, wall.hp) << c.name;
    }
}

// A repair takes materials, so its hit points are written with the player's
// inventory or not at all.
TEST_F(RepairRequest, AFailedWriteRefusesTheRepairAndChangesNothing) {
    const PlacedPiece wall = worn_wall();
    // Makes the piece UPDATE on plot_pieces fail, so the repair's write fails.
    test::refuse_writes(world().db, "plot_pieces", "UPDATE", "1");
    ConsoleCapture capture;
    const Result<RepairOutcome> outcome =
        repair_request(world(), Actor{test::ALICE, materials(), {}, at_slot(2, 1)}, wall.id);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Erro ao salvar: refused by test");
    // The failure goes back to the caller as the error and prints nothing.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(pieces_of(test::ALICE).back().hp, wall.hp);
    // Neither memory nor the row shows the repair.
    EXPECT_EQ(stored_hp(wall.id), wall.hp);
}

}  // namespace
}  // namespace ilvo
