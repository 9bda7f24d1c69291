/*
 * Checks validate_placement and the support and removal rules beside it, case by case over small
 * plots from the test fixture. Each case gives the plot's list, a candidate and the error text
 * expected, with success mapped to an empty string so one comparison covers both outcomes. The
 * case names show the order of the checks: an unknown type first, then position, level, occupancy
 * and support, so a candidate wrong in several ways reports the earliest. Coordinates use
 * half-cell steps: cell centres sit on odd ax and az, edges on one odd and one even, corners on
 * two even.
 */
#include "construction/placement.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvo {
namespace {

using namespace test;

// outcome() maps a passing Status to an empty string, so OK in the expected column means the
// placement is accepted.
constexpr const char* OK = "";
// The texts are compared exactly with Status::error(), so any change to the wording in the
// placement code must be made here too.
constexpr const char* UNKNOWN = "Peça desconhecida";
constexpr const char* BAD_POSITION = "Posição inválida para esta peça";
// Levels 0 to 3 are accepted; the cases for 4 and 255 expect this text.
constexpr const char* TOO_HIGH = "Máximo de 4 andares";
constexpr const char* TAKEN = "Já existe uma peça aqui";
constexpr const char* WALL_UNSUPPORTED = "Precisa de uma parede embaixo ou de um piso ao lado";
constexpr const char* CHEST_UNSUPPORTED = "O baú precisa de um piso embaixo";
constexpr const char* KILN_UNSUPPORTED = "O forno precisa de um piso embaixo";
constexpr const char* FLOOR_UNSUPPORTED = "Precisa de uma parede embaixo para apoiar";
// Returned when removing a piece would leave some remaining piece without support.
constexpr const char* RESTS_ON = "Remova antes o que está apoiado nesta peça";

std::string outcome(const Status& status) { return status ? std::string{} : status.error(); }

struct PlacementCase {
    const char* name;
    Pieces pieces;
    PlacedPiece candidate;
    const char* expected;
};

// A fresh fixture table is built per call, and the case name labels each failure so its table row
// can be found.
void expect_placements(const PlacementCase* begin, const PlacementCase* end) {
    const PieceTable table = one_type_per_kind();
    for (const PlacementCase* c = begin; c != end; ++c) {
        EXPECT_EQ(outcome(validate_placement(table, c->pieces, c->candidate)), c->expected) << c->name;
    }
}

// Walls take an edge only with the rot that matches its direction: rot 1 where ax is even, rot 0
// where az is even, and never rot 3. Floors take a centre with any rot from 0 to 3. Centres run up
// to 39 and edges up to 40, so 41 is off the plot whatever its parity.
TEST(ValidatePlacement, TypePositionAndLevel) {
    const PlacementCase cases[] = {
        {"a type outside the table comes before everything", {}, piece(0, UNKNOWN_TYPE, 41, 41, 9, 7), UNKNOWN},
        {"a wall on an edge along Z with rot 1", {}, piece(0, WALL, 2, 3, 0, 1), OK},
        {"a wall on an edge along Z with rot 0", {}, piece(0, WALL, 2, 3, 0, 0), BAD_POSITION},
        {"a wall on an edge along X with rot 0", {}, piece(0, WALL, 3, 2, 0, 0), OK},
        {"a wall on an edge along X with rot 1", {}, piece(0, WALL, 3, 2, 0, 1), BAD_POSITION},
        {"a wall on an edge with rot 3", {}, piece(0, WALL, 2, 3, 0, 3), BAD_POSITION},
        {"a wall on a cell centre", {}, piece(0, WALL, 3, 3, 0, 1), BAD_POSITION},
        {"a wall on a cell corner", {}, piece(0, WALL, 2, 2, 0, 1), BAD_POSITION},
        {"a wall_door follows the wall rule", {}, piece(0, WALL_DOOR, 3, 3, 0, 0), BAD_POSITION},
        {"a wall_window on an edge", {}, piece(0, WALL_WINDOW, 40, 39, 0, 1), OK},
        {"a floor on a cell centre", {}, piece(0, FLOOR, 3, 3, 0), OK},
        {"a floor turned three times", {}, piece(0, FLOOR, 3, 3, 0, 3), OK},
        {"a floor with rot 4", {}, piece(0, FLOOR, 3, 3, 0, 4), BAD_POSITION},
        {"a floor on an edge", {}, piece(0, FLOOR, 2, 3, 0), BAD_POSITION},
        {"stairs on a cell corner", {}, piece(0, STAIRS, 2, 2, 0), BAD_POSITION},
        {"a floor in the last cell", {}, piece(0, FLOOR, 39, 39, 0), OK},
        {"a floor past the plot on X", {}, piece(0, FLOOR, 41, 1, 0), BAD_POSITION},
        {"a floor past the plot on Z", {}, piece(0, FLOOR, 1, 41, 0), BAD_POSITION},
        {"a wall past the plot with the right parity", {}, piece(0, WALL, 41, 2, 0, 0), BAD_POSITION},
        {"a wall on the far edge", {}, piece(0, WALL, 40, 1, 0, 1), OK},
        {"level 4 at a valid position", {}, piece(0, FLOOR, 3, 3, 4), TOO_HIGH},
        {"level 255", {}, piece(0, WALL, 2, 3, 255, 1), TOO_HIGH},
        {"wrong in position and level gives the position", {}, piece(0, FLOOR, 2, 2, 4), BAD_POSITION},
        {"level 3 is the top level", {wall(1, 2, 3, 2)}, piece(0, FLOOR, 3, 3, 3), OK},
    };
    expect_placements(std::begin(cases), std::end(cases));
}

// Occupancy is counted by slot class and level: the three wall kinds exclude one another on an
// edge, stairs, chest and kiln exclude one another in a cell, and a floor sits beside any of them.
// Duplicates are refused even when they carry the candidate's own id, and a piece whose type is
// outside the table occupies nothing.
TEST(ValidatePlacement, Occupancy) {
    const PlacementCase cases[] = {
        {"a wall_door on a wall's edge", {wall(1, 2, 3, 0)}, piece(0, WALL_DOOR, 2, 3, 0, 1), TAKEN},
        {"a wall on a wall_window's edge", {wall(1, 3, 2, 0, WALL_WINDOW)}, piece(0, WALL, 3, 2, 0, 0), TAKEN},
        {"a wall on the same edge one level up", {wall(1, 2, 3, 0)}, piece(0, WALL, 2, 3, 1, 1), OK},
        {"a chest on a floor", {piece(1, FLOOR, 3, 3, 0)}, piece(0, CHEST, 3, 3, 0), OK},
        {"stairs on a floor", {piece(1, FLOOR, 3, 3, 0)}, piece(0, STAIRS, 3, 3, 0), OK},
        {"a second chest", {piece(1, FLOOR, 3, 3, 0), piece(2, CHEST, 3, 3, 0)}, piece(0, CHEST, 3, 3, 0), TAKEN},
        {"a kiln beside a chest in one cell",
         {piece(1, FLOOR, 3, 3, 0), piece(2, CHEST, 3, 3, 0)},
         piece(0, KILN, 3, 3, 0),
         TAKEN},
        {"stairs where a kiln stands",
         {piece(1, FLOOR, 3, 3, 0), piece(2, KILN, 3, 3, 0)},
         piece(0, STAIRS, 3, 3, 0),
         TAKEN},
        {"a second floor whatever its rot", {piece(1, FLOOR, 3, 3, 0, 2)}, piece(0, FLOOR, 3, 3, 0, 1), TAKEN},
        {"a chest in the same cell one level up is not taken but unsupported",
         {piece(1, FLOOR, 3, 3, 0), piece(2, CHEST, 3, 3, 0)},
         piece(0, CHEST, 3, 3, 1),
         CHEST_UNSUPPORTED},
        {"the candidate's own id does not free its slot", {piece(7, FLOOR, 3, 3, 0)}, piece(7, FLOOR, 3, 3, 0), TAKEN},
        {"a piece of unknown type holds no slot", {piece(1, UNKNOWN_TYPE, 3, 3, 0)}, piece(0, FLOOR, 3, 3, 0), OK},
        {"occupancy is checked before support", {piece(1, FLOOR, 5, 5, 2)}, piece(0, FLOOR, 5, 5, 2), TAKEN},
    };
    expect_placements(std::begin(cases), std::end(cases));
}

// With nothing else on the plot, level 0 carries floors, the wall kinds and stairs, while a chest
// or kiln always needs a floor in its own cell, on any level. Stairs above level 0 report the
// floor's text.
TEST(ValidatePlacement, SupportOnAnEmptyPlot) {
    const PlacementCase cases[] = {
        {"floor on level 0", {}, piece(0, FLOOR, 3, 3, 0), OK},
        {"wall on level 0", {}, piece(0, WALL, 2, 3, 0, 1), OK},
        {"wall_door on level 0", {}, piece(0, WALL_DOOR, 3, 2, 0, 0), OK},
        {"wall_window on level 0", {}, piece(0, WALL_WINDOW, 2, 3, 0, 1), OK},
        {"stairs on level 0", {}, piece(0, STAIRS, 3, 3, 0), OK},
        {"chest on level 0", {}, piece(0, CHEST, 3, 3, 0), CHEST_UNSUPPORTED},
        {"kiln on level 0", {}, piece(0, KILN, 3, 3, 0), KILN_UNSUPPORTED},
        {"floor on level 1", {}, piece(0, FLOOR, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"wall on level 1", {}, piece(0, WALL, 2, 3, 1, 1), WALL_UNSUPPORTED},
        {"wall_door on level 2", {}, piece(0, WALL_DOOR, 2, 3, 2, 1), WALL_UNSUPPORTED},
        {"wall_window on level 3", {}, piece(0, WALL_WINDOW, 3, 2, 3, 0), WALL_UNSUPPORTED},
        {"stairs on level 1", {}, piece(0, STAIRS, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"chest on level 1", {}, piece(0, CHEST, 3, 3, 1), CHEST_UNSUPPORTED},
        {"kiln on level 3", {}, piece(0, KILN, 3, 3, 3), KILN_UNSUPPORTED},
    };
    expect_placements(std::begin(cases), std::end(cases));
}

// A floor above level 0 stands on a wall kind one level down at any of its cell's four edges, or
// on a floor two steps away on its own level that is itself carried that way. The cantilever
// reaches one cell only: (3, 3) on a wall carries (5, 3), which does not carry (7, 3).
TEST(ValidatePlacement, FloorSupport) {
    // In the last case ax 1 minus 2 would wrap to 255 in a byte; a floor there must not count as
    // the neighbour.
    const PlacementCase cases[] = {
        {"a wall under the lower-x edge", {wall(1, 2, 3, 0)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall under the higher-x edge", {wall(1, 4, 3, 0)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall under the lower-z edge", {wall(1, 3, 2, 0)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall under the higher-z edge", {wall(1, 3, 4, 0)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall_door under an edge", {wall(1, 3, 4, 0, WALL_DOOR)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall_window under an edge", {wall(1, 2, 3, 0, WALL_WINDOW)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall under an edge whatever its rot", {piece(1, WALL, 2, 3, 0, 2)}, piece(0, FLOOR, 3, 3, 1), OK},
        {"a wall two levels down", {wall(1, 2, 3, 0)}, piece(0, FLOOR, 3, 3, 2), FLOOR_UNSUPPORTED},
        {"a wall on the floor's own level", {wall(1, 2, 3, 1)}, piece(0, FLOOR, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"a wall under another cell", {wall(1, 6, 3, 0)}, piece(0, FLOOR, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"a floor below is no wall", {piece(1, FLOOR, 3, 3, 0)}, piece(0, FLOOR, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"a wall of unknown type", {piece(1, UNKNOWN_TYPE, 2, 3, 0, 1)}, piece(0, FLOOR, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"cantilevered towards +x from a wall-borne floor",
         {wall(1, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         piece(0, FLOOR, 5, 3, 1),
         OK},
        {"cantilevered towards -x", {wall(1, 8, 3, 0), piece(2, FLOOR, 7, 3, 1)}, piece(0, FLOOR, 5, 3, 1), OK},
        {"cantilevered towards +z", {wall(1, 3, 2, 0), piece(2, FLOOR, 3, 3, 1)}, piece(0, FLOOR, 3, 5, 1), OK},
        {"cantilevered towards -z", {wall(1, 3, 8, 0), piece(2, FLOOR, 3, 7, 1)}, piece(0, FLOOR, 3, 5, 1), OK},
        {"two cells out from the wall-borne floor",
         {wall(1, 2, 3, 0), piece(2, FLOOR, 3, 3, 1), piece(3, FLOOR, 5, 3, 1)},
         piece(0, FLOOR, 7, 3, 1),
         FLOOR_UNSUPPORTED},
        {"a diagonal neighbour does not carry",
         {wall(1, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         piece(0, FLOOR, 5, 5, 1),
         FLOOR_UNSUPPORTED},
        {"a wall-borne neighbour on another level does not carry",
         {wall(1, 2, 3, 0), wall(2, 2, 3, 1), piece(3, FLOOR, 3, 3, 2)},
         piece(0, FLOOR, 5, 3, 1),
         FLOOR_UNSUPPORTED},
        {"a neighbour floor of unknown type does not carry",
         {wall(1, 2, 3, 0), piece(2, UNKNOWN_TYPE, 3, 3, 1)},
         piece(0, FLOOR, 5, 3, 1),
         FLOOR_UNSUPPORTED},
        {"a neighbour two below ax 0 is no neighbour at 255",
         {wall(1, 254, 3, 0), piece(2, FLOOR, 255, 3, 1)},
         piece(0, FLOOR, 1, 3, 1),
         FLOOR_UNSUPPORTED},
    };
    expect_placements(std::begin(cases), std::end(cases));
}

// A wall above level 0 stands on a wall kind on the same edge one level down, or on a floor of its
// own level on either side: rot 1 looks at ax ± 1, rot 0 at az ± 1. Stairs need a floor in their
// cell on their level or a wall kind under one of its edges. A chest or kiln needs a floor in its
// cell on its level, and meeting stairs there is a slot clash first.
TEST(ValidatePlacement, WallStairsChestAndKilnSupport) {
    const PlacementCase cases[] = {
        {"a wall directly under a wall", {wall(1, 2, 3, 0)}, piece(0, WALL, 2, 3, 1, 1), OK},
        {"a wall_door under a wall_window", {wall(1, 3, 2, 1, WALL_DOOR)}, piece(0, WALL_WINDOW, 3, 2, 2, 0), OK},
        {"a wall under the neighbouring edge", {wall(1, 4, 3, 0)}, piece(0, WALL, 2, 3, 1, 1), WALL_UNSUPPORTED},
        {"rot 1: a floor on the lower-x side", {piece(1, FLOOR, 1, 3, 1)}, piece(0, WALL, 2, 3, 1, 1), OK},
        {"rot 1: a floor on the higher-x side", {piece(1, FLOOR, 3, 3, 1)}, piece(0, WALL, 2, 3, 1, 1), OK},
        {"rot 0: a floor on the lower-z side", {piece(1, FLOOR, 3, 1, 1)}, piece(0, WALL, 3, 2, 1, 0), OK},
        {"rot 0: a floor on the higher-z side", {piece(1, FLOOR, 3, 3, 1)}, piece(0, WALL, 3, 2, 1, 0), OK},
        {"a floor one below ax 0 is no floor at 255",
         {piece(1, FLOOR, 255, 3, 1)},
         piece(0, WALL, 0, 3, 1, 1),
         WALL_UNSUPPORTED},
        {"a floor beside it one level down", {piece(1, FLOOR, 3, 3, 0)}, piece(0, WALL, 2, 3, 1, 1), WALL_UNSUPPORTED},
        {"a floor beside it one level up", {piece(1, FLOOR, 3, 3, 2)}, piece(0, WALL, 2, 3, 1, 1), WALL_UNSUPPORTED},
        {"stairs on a floor of their level", {piece(1, FLOOR, 3, 3, 1)}, piece(0, STAIRS, 3, 3, 1), OK},
        {"stairs over a wall", {wall(1, 3, 4, 1)}, piece(0, STAIRS, 3, 3, 2), OK},
        {"stairs beside a floor", {piece(1, FLOOR, 5, 3, 1)}, piece(0, STAIRS, 3, 3, 1), FLOOR_UNSUPPORTED},
        {"a chest on a floor of its level", {piece(1, FLOOR, 5, 5, 2)}, piece(0, CHEST, 5, 5, 2), OK},
        {"a chest over a floor one level down",
         {piece(1, FLOOR, 5, 5, 1)},
         piece(0, CHEST, 5, 5, 2),
         CHEST_UNSUPPORTED},
        {"a chest over walls", {wall(1, 4, 5, 0)}, piece(0, CHEST, 5, 5, 1), CHEST_UNSUPPORTED},
        {"a chest on stairs", {piece(1, STAIRS, 5, 5, 0)}, piece(0, CHEST, 5, 5, 0), TAKEN},
        {"a kiln on a floor", {piece(1, FLOOR, 5, 5, 0)}, piece(0, KILN, 5, 5, 0), OK},
        {"a kiln on a floor of unknown type",
         {piece(1, UNKNOWN_TYPE, 5, 5, 0)},
         piece(0, KILN, 5, 5, 0),
         KILN_UNSUPPORTED},
    };
    expect_placements(std::begin(cases), std::end(cases));
}

// Calls check_piece_support directly, so position, level and occupancy are not checked: a level-0
// floor at (99, 99) passes. Every search skips pieces carrying the candidate's id, including the
// walls under a carrying neighbour, and rot 2 looks for floors along X as rot 1 does.
TEST(CheckPieceSupport, SearchesSkipTheCandidatesId) {
    const PieceTable table = one_type_per_kind();
    struct Case {
        const char* name;
        Pieces pieces;
        PlacedPiece candidate;
        bool supported;
    };
    const Case cases[] = {
        {"the only wall below shares the candidate's id", {wall(4, 2, 3, 0)}, piece(4, FLOOR, 3, 3, 1), false},
        {"another wall below does not", {wall(4, 2, 3, 0), wall(5, 4, 3, 0)}, piece(4, FLOOR, 3, 3, 1), true},
        {"the floor under a chest shares its id", {piece(4, FLOOR, 3, 3, 0)}, piece(4, CHEST, 3, 3, 0), false},
        {"the carrying neighbour shares the id",
         {wall(1, 2, 3, 0), piece(4, FLOOR, 3, 3, 1)},
         piece(4, FLOOR, 5, 3, 1),
         false},
        {"the neighbour's wall shares the id",
         {wall(4, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         piece(4, FLOOR, 5, 3, 1),
         false},
        {"a wall with rot 2 takes its floors across Z like rot 1",
         {piece(1, FLOOR, 3, 3, 1)},
         piece(0, WALL, 2, 3, 1, 2),
         true},
        {"a wall with rot 0 looks along Z only", {piece(1, FLOOR, 3, 3, 1)}, piece(0, WALL, 2, 3, 1, 0), false},
        {"a candidate of unknown type", {piece(1, FLOOR, 3, 3, 0)}, piece(0, UNKNOWN_TYPE, 3, 3, 0), false},
        {"a level-0 floor needs nothing", {}, piece(0, FLOOR, 99, 99, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_piece_support(table, c.pieces, c.candidate), c.supported) << c.name;
    }
}

// scan_supports is given level L and a cell, here (3, 3), and looks for a wall kind at level L - 1
// on any of the four edges; level 0 has no level below, and the excluded id is skipped.
TEST(ScanSupports, FindsAWallKindUnderAnyEdgeOfTheCell) {
    const PieceTable table = one_type_per_kind();
    struct Case {
        const char* name;
        Pieces pieces;
        std::uint8_t level;
        std::uint32_t excluded_id;
        bool found;
    };
    const Case cases[] = {
        {"level 0 has nothing below", {wall(1, 2, 3, 0)}, 0, 0, false},
        {"lower-x edge", {wall(1, 2, 3, 0)}, 1, 0, true},
        {"higher-x edge", {wall(1, 4, 3, 1, WALL_DOOR)}, 2, 0, true},
        {"lower-z edge", {wall(1, 3, 2, 2, WALL_WINDOW)}, 3, 0, true},
        {"higher-z edge", {wall(1, 3, 4, 0)}, 1, 0, true},
        {"the excluded id", {wall(1, 3, 4, 0)}, 1, 1, false},
        {"a chest is no wall", {piece(1, CHEST, 2, 3, 0)}, 1, 0, false},
        {"stairs are no wall", {piece(1, STAIRS, 3, 4, 0)}, 1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_supports(table, c.level, c.pieces, c.excluded_id, 3, 3), c.found) << c.name;
    }
}

// The request's five values fill the fields after the id and hit points in order, and the id, hit
// points and final field stay 0.
TEST(CandidatePiece, IsTheRequestWithNothingElse) {
    EXPECT_EQ(candidate_piece(BuildRequest{3, 2, 5, 1, 1}), (PlacedPiece{0, 0.0f, 3, 2, 5, 1, 1, 0}));
}

// Three classes: floors, the wall kinds, and the cell furniture of stairs, chest and kiln; pieces
// of one class on one slot and level clash.
TEST(SlotClass, GroupsTheKinds) {
    EXPECT_EQ(slot_class(PieceKind::floor), 0);
    EXPECT_EQ(slot_class(PieceKind::wall), 1);
    EXPECT_EQ(slot_class(PieceKind::wall_door), 1);
    EXPECT_EQ(slot_class(PieceKind::wall_window), 1);
    EXPECT_EQ(slot_class(PieceKind::stairs), 2);
    EXPECT_EQ(slot_class(PieceKind::chest), 2);
    EXPECT_EQ(slot_class(PieceKind::kiln), 2);
}

// Walls on three edges of cell (3, 3) on level 0, a floor on them at level 1
// with a chest, a floor cantilevered from it at (5, 3), and a lone level-0
// floor carrying a kiln.
Pieces house() {
    // Id 1 is one of three walls under floor 5, so removing it leaves the floor standing; id 4 is
    // unused.
    return {wall(1, 2, 3, 0),         wall(2, 3, 2, 0, WALL_DOOR), wall(3, 3, 4, 0),         piece(5, FLOOR, 3, 3, 1),
            piece(6, FLOOR, 5, 3, 1), piece(7, CHEST, 3, 3, 1),    piece(8, FLOOR, 9, 9, 0), piece(9, KILN, 9, 9, 0)};
}

// check_nothing_rests_on drops every piece of the removed id and refuses if any remaining piece,
// not just one that rested on it, is unsupported. A plot that is already unsupported therefore
// refuses every removal except that of the stranded piece, and a piece of unknown type counts as
// never supported. Ids not on the plot and empty plots pass.
TEST(CheckNothingRestsOn, Table) {
    const PieceTable table = one_type_per_kind();
    const Pieces lone_wall = {wall(1, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)};
    const Pieces cantilever = {wall(1, 2, 3, 0), piece(2, FLOOR, 3, 3, 1), piece(3, FLOOR, 5, 3, 1)};
    Pieces already_unsupported = house();
    // Inserting before floor 5 puts a level-2 floor at (15, 15), with nothing beneath it, into the
    // middle of the list.
    already_unsupported.insert(already_unsupported.begin() + 4, piece(20, FLOOR, 15, 15, 2));
    Pieces unknown_type = house();
    unknown_type.push_back(piece(21, UNKNOWN_TYPE, 1, 1, 0));
    struct Case {
        const char* name;
        Pieces pieces;
        std::uint32_t removed;
        const char* expected;
    };
    // The last cases share ids: a wall with the floor's own id carries nothing, so with both walls
    // of id 2 the floor falls even though id 9 removes nothing, while a wall of id 3 in the same
    // slot keeps it up.
    const Case cases[] = {
        {"the only wall under a level-1 floor", lone_wall, 1, RESTS_ON},
        {"the floor on that wall", lone_wall, 2, OK},
        {"the floor that carries a cantilevered floor", cantilever, 2, RESTS_ON},
        {"the wall under the carrying floor", cantilever, 1, RESTS_ON},
        {"the cantilevered floor", cantilever, 3, OK},
        {"one of three walls under a floor", house(), 1, OK},
        {"the floor under a chest", house(), 5, RESTS_ON},
        {"the chest", house(), 7, OK},
        {"the floor under a kiln", house(), 8, RESTS_ON},
        {"the kiln", house(), 9, OK},
        {"an id that is not on the plot", house(), 77, OK},
        {"an empty plot", {}, 1, OK},
        {"an unsupported plot refuses another piece", already_unsupported, 9, RESTS_ON},
        {"an unsupported plot refuses a piece nothing rests on", already_unsupported, 7, RESTS_ON},
        {"the unsupported piece itself can go", already_unsupported, 20, OK},
        {"a piece of unknown type is never supported", unknown_type, 9, RESTS_ON},
        {"the piece of unknown type can go", unknown_type, 21, OK},
        {"every entry of the id goes", {wall(1, 2, 3, 0), wall(1, 4, 3, 0), piece(2, FLOOR, 3, 3, 1)}, 1, RESTS_ON},
        {"a wall of the floor's own id carries nothing",
         {wall(1, 2, 3, 0), wall(2, 4, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         1,
         RESTS_ON},
        {"a neighbour two below ax 0 is no neighbour at 255",
         {wall(1, 254, 3, 0), piece(2, FLOOR, 255, 3, 1), piece(3, FLOOR, 1, 3, 1)},
         9,
         RESTS_ON},
        {"two walls in one slot, one of the floor's id",
         {wall(2, 2, 3, 0), wall(3, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         9,
         OK},
        {"two walls in one slot, both of the floor's id",
         {wall(2, 2, 3, 0), wall(2, 2, 3, 0), piece(2, FLOOR, 3, 3, 1)},
         9,
         RESTS_ON},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(check_nothing_rests_on(table, c.pieces, c.removed)), c.expected) << c.name;
    }
}

// The index refers to the list as passed, removed pieces included: in the reordered list the
// stranded floor of id 2 sits at 1, behind the removed wall. Removing floor 3 leaves floor 2 on
// the wall at its higher-x edge, so nothing is reported.
TEST(FirstUnsupportedWithout, ReportsTheFirstInListOrder) {
    const PieceTable table = one_type_per_kind();
    // Removing the wall strands both floors; the first of them in the list is reported.
    const Pieces pieces = {piece(3, FLOOR, 3, 3, 1), wall(1, 2, 3, 0), piece(2, FLOOR, 1, 3, 1)};
    EXPECT_EQ(first_unsupported_without(table, pieces, 1), std::optional<std::size_t>{0});
    const Pieces reordered = {wall(1, 2, 3, 0), piece(2, FLOOR, 1, 3, 1), piece(3, FLOOR, 3, 3, 1)};
    EXPECT_EQ(first_unsupported_without(table, reordered, 1), std::optional<std::size_t>{1});
    EXPECT_EQ(first_unsupported_without(table, reordered, 3), std::nullopt);
}

}  // namespace
}  // namespace ilvo
