/*
 * Checks how the client's build preview picks a level, finds the aimed point and decides whether a
 * piece may go there on the own plot. The fixture gives a client a small piece table, two named
 * materials and a plot of its own, then looks straight down from 1.7 m at plot-local points.
 * Refusals are checked in the order the preview tests them: plot, support, occupied cell, reach,
 * materials. Last, thousands of random aims go to both the preview and the server's building rule,
 * which must agree word for word.
 */
#include "main/build_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "../support/building_world.h"
#include "../support/client_fixture.h"
#include "../support/piece_fixture.h"
#include "main/camera.h"
#include "protocol/plot_pieces.h"
#include "session/message_handling.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plot 0 is the plot the fixture makes the player's own; STONE and BRICK are item indices matching
// the order of the fixture's item_names.
constexpr std::uint16_t PLOT = 0;
constexpr std::uint16_t STONE = 0;
constexpr std::uint16_t BRICK = 1;
constexpr Vec3 DOWN{0.0f, -1.0f, 0.0f};

// An eye at 1.7 m stands on level 0 and one at 5 m on level 1. The offset is added and the sum
// held within 0 to 3, so 1 + 3 gives 3 and 1 - 3 gives 0. A huge height with -1 still gives 3, and
// NaN counts as level 0.
TEST(PreviewLevel, TheLevelUnderTheEyePlusTheOffset) {
    const struct {
        const char* name;
        float eye_y;
        std::int8_t offset;
        std::uint8_t level;
    } cases[] = {
        {"standing on the ground", 1.7f, 0, 0},
        {"standing on level 1", 5.0f, 0, 1},
        {"three up from level 1", 5.0f, 3, 3},
        {"three down from level 1", 5.0f, -3, 0},
        {"one down from the ground", 1.7f, -1, 0},
        {"not a number counts as level 0", std::numeric_limits<float>::quiet_NaN(), 2, 2},
        {"very high", 1e30f, -1, 3},
        {"very low", -1e30f, 3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(preview_level(c.eye_y, c.offset), c.level) << c.name;
}

// The aim ray meets the level's plane unless it points up, is level or nearly level, or meets the
// plane too far off; then the point is 4 m ahead along the ground. At yaw 0 ahead is -Z, so from z
// 20 that is z 16. A pitch of -0.1 from 1.7 m would meet the ground about 17 m away, which counts
// as too far.
TEST(AimPoint, ThePlaneOfTheLevelOrFourMetresAhead) {
    const Vec3 eye{10.0f, 1.7f, 20.0f};
    const auto aim = [&](Vec3 direction, std::uint8_t level) {
        const Vec2 p = aim_point(eye, direction, level);
        return std::pair{p.x, p.y};
    };
    EXPECT_EQ(aim(DOWN, 0), std::pair(10.0f, 20.0f)) << "straight down onto level 0";
    // This pitch meets the ground 5 m ahead, since the drop of 1.7 m over 5 m gives its tangent.
    const float pitch = -std::atan2(1.7f, 5.0f);
    const Vec3 slanted = forward_direction(0.0f, pitch);
    EXPECT_NEAR(aim(slanted, 0).second, 15.0f, 1e-4f) << "5 m ahead on the ground";
    EXPECT_EQ(aim(forward_direction(0.0f, 1.5f), 0), std::pair(10.0f, 16.0f)) << "looking up: 4 m ahead";
    // Straight up has no horizontal part, so the point stays under the eye.
    EXPECT_EQ(aim(Vec3{0.0f, 1.0f, 0.0f}, 0), std::pair(10.0f, 20.0f)) << "exactly up: under the eye";
    EXPECT_EQ(aim(Vec3{1.0f, 0.0f, 0.0f}, 1), std::pair(14.0f, 20.0f)) << "level: 4 m ahead";
    EXPECT_EQ(aim(forward_direction(0.0f, -0.1f), 0).second, 16.0f) << "the plane 17 m away is too far";
    EXPECT_EQ(aim(forward_direction(0.0f, -0.0009f), 0).second, 16.0f) << "nearly level counts as level";
}

class Preview : public ClientFixture {
protected:
    // Floors cost 5 stone and 2 brick and the inventory holds 9 of each, so the default aim is
    // valid.
    void SetUp() override {
        ClientFixture::SetUp();
        PieceTable table = one_type_per_kind();
        table.pieces[FLOOR].cost = {{STONE, 5}, {BRICK, 2}};
        state().pieces = table;
        state().item_names = {"Pedra", "Tijolo"};
        state().plot_owners[PLOT] = OWN_SLOT;
        state().inventory[0] = ItemStack{STONE, 9, 0, 50};
        state().inventory[1] = ItemStack{BRICK, 9, 0, 50};
        ui.build_mode = true;
    }

    // Looking straight down from 1.7 m over the point (x, z) of the own plot.
    BuildPreview looking_down_at(float local_x, float local_z) {
        // Plot-local points are offset by the plot's corner as the client stores it.
        const PlotCorner corner = state().plot_origins[PLOT];
        return compute_build_preview(ui, state(), {corner.x + local_x, 1.7f, corner.z + local_z}, DOWN);
    }

    UiState ui;
};

TEST_F(Preview, AValidFloorAndItsGhost) {
    ui.rotation = 3;
    const BuildPreview preview = looking_down_at(4.5f, 7.2f);
    // Local (4.5, 7.2) falls in cell (5, 7) at level 0; the ghost has id 0, 1 hp, the UI's
    // rotation 3 and quality 50.
    EXPECT_EQ(preview, (BuildPreview{PreviewState::valid, "", PlacedPiece{0, 1.0f, FLOOR, 5, 7, 0, 3, 50}, PLOT}));
}

TEST_F(Preview, NoneWithoutBuildModeSelectionOrOwnPlot) {
    const struct {
        const char* name;
        std::function<void(UiState&, ClientState&)> change;
    } cases[] = {
        {"build mode off", [](UiState& u, ClientState&) { u.build_mode = false; }},
        {"selection past the catalogue", [](UiState& u, ClientState&) { u.selected_piece = 7; }},
        {"own slot unknown", [](UiState&, ClientState& s) { s.own.slot.reset(); }},
        {"no own plot", [](UiState&, ClientState& s) { s.plot_owners[PLOT] = OWN_SLOT + 1; }},
    };
    // Each case starts from a valid setup and changes one thing, so the empty preview comes from
    // that change alone.
    for (const auto& c : cases) {
        ui = UiState{};
        ui.build_mode = true;
        state().own.slot = OWN_SLOT;
        state().plot_owners[PLOT] = OWN_SLOT;
        c.change(ui, state());
        EXPECT_EQ(looking_down_at(4.5f, 7.2f), BuildPreview{}) << c.name;
    }
}

// A server that names the player's plot with an index past the 216-entry
// origin table gives no own plot, so no preview reads past the table.
TEST_F(Preview, AnOwnPlotOutsideTheTableIsNoOwnPlot) {
    const struct {
        const char* name;
        std::uint16_t plot;
    } cases[] = {
        {"the first index past the table", 216},
        {"the largest index", 65535},
    };
    for (const auto& c : cases) {
        state().plot_owners.clear();
        // The owner message goes through the client's normal message handling, so the check covers
        // how the index is taken in, not only the preview.
        handle_server_message(state(), encode_plot_owner(c.plot, OWN_SLOT), session.world());
        EXPECT_FALSE(own_plot_slot(state())) << c.name;
        EXPECT_EQ(looking_down_at(4.5f, 7.2f), BuildPreview{}) << c.name;
    }
}

TEST_F(Preview, RefusalsInTheirOrder) {
    // The plot's edges at 0 and 40 m have slack: 0.4 m past still counts, 0.6 m past is refused.
    EXPECT_EQ(looking_down_at(-0.4f, 7.0f).state, PreviewState::valid) << "0.4 m past the edge is still in";
    EXPECT_EQ(looking_down_at(40.4f, 7.0f).state, PreviewState::valid);
    EXPECT_EQ(looking_down_at(-0.6f, 7.0f).refusal, "Só dá para construir no seu lote");
    EXPECT_EQ(looking_down_at(7.0f, 40.6f).refusal, "Só dá para construir no seu lote");

    ui.selected_piece = CHEST;
    // A chest needs a floor in its own cell; the floor below goes only into the client's copy of
    // the plot.
    EXPECT_EQ(looking_down_at(7.0f, 7.0f).refusal, "O baú precisa de um piso embaixo");
    state().plot_pieces[PLOT][3] = piece(3, FLOOR, 7, 7, 0);
    EXPECT_EQ(looking_down_at(7.0f, 7.0f).state, PreviewState::valid) << "the client's copy of the plot counts";
    // A kiln in the same cell makes it occupied even with the floor under it.
    state().plot_pieces[PLOT][4] = piece(4, KILN, 7, 7, 0);
    EXPECT_EQ(looking_down_at(7.0f, 7.0f).refusal, "Já existe uma peça aqui");

    // Reach is tested before materials.
    ui.selected_piece = FLOOR;
    state().inventory = ItemSlots(PLAYER_INVENTORY_SLOTS);
    const PlotCorner corner = state().plot_origins[PLOT];
    const Vec3 eye{corner.x + 11.0f, 1.7f, corner.z + 30.0f};
    // The ray meets the ground about 10.5 m ahead, near z 19.5 in the plot, which lands in cell 19
    // and lies beyond reach while the inventory is empty.
    const BuildPreview far = compute_build_preview(ui, state(), eye, forward_direction(0.0f, -std::atan2(1.7f, 10.5f)));
    EXPECT_EQ(far.ghost.az, 19);
    EXPECT_EQ(far.refusal, "Longe demais para construir aí");
}

TEST_F(Preview, MissingMaterialsInCostOrder) {
    // With 2 of 5 stone and none of 2 brick, 3 and 2 are missing, listed in the cost's order.
    state().inventory[0] = ItemStack{STONE, 2, 0, 50};
    state().inventory[1].reset();
    const BuildPreview preview = looking_down_at(4.5f, 7.2f);
    EXPECT_EQ(preview.state, PreviewState::refused);
    EXPECT_EQ(preview.refusal, "Faltam: 3 Pedra, 2 Tijolo");
    EXPECT_THAT(material_lines(state().pieces.pieces[FLOOR].cost, state()), ElementsAre("3 Pedra", "2 Tijolo"));
    state().item_names.pop_back();
    // Without a name for brick its line shows a question mark.
    EXPECT_THAT(material_lines(state().pieces.pieces[FLOOR].cost, state()), ElementsAre("3 Pedra", "2 ?"));
    state().inventory[5] = ItemStack{STONE, 3, 0, 80};
    state().inventory[6] = ItemStack{BRICK, 2, 0, 80};
    // Stacks in other slots count too: 2 + 3 stone and 2 brick cover the cost.
    EXPECT_THAT(material_lines(state().pieces.pieces[FLOOR].cost, state()), IsEmpty()) << "stacks add up";
}

// The preview must give the server's verdict, word for word, for the same
// plot, request and inventory. Outside the plot the preview refuses on its
// own; bodies in the way are the server's alone, so none stand there.
class PreviewAgainstServer : public BuildingWorld, protected InGameClient {};

TEST_F(PreviewAgainstServer, GivesTheServersAnswer) {
    const PieceTable& table = world().construction.piece_table;
    state().pieces = table;
    for (const ItemDef& item : world().item_table.items) state().item_names.push_back(item.name);
    state().plot_owners[ALICE_PLOT] = OWN_SLOT;
    // The same eye must fall in the same cell on both sides, so the client's plot corners must
    // match the server's.
    ASSERT_EQ(state().plot_origins, world().plot_corners);
    const PlotCorner corner = world().plot_corners[ALICE_PLOT];

    // A fixed seed makes the 4000 trials the same on every run.
    std::mt19937 rng(20261212);
    const auto uniform = [&rng](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(rng);
    };
    const auto whole = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    // The full materials, an empty inventory, or the materials with 0 to 6 in each stack, a 0
    // emptying the slot, so material refusals of several sizes come up.
    const auto random_inventory = [&] {
        switch (whole(0, 2)) {
            case 0: return materials();
            case 1: return ItemSlots(PLAYER_INVENTORY_SLOTS);
            default: {
                ItemSlots slots = materials();
                for (auto& slot : slots) {
                    if (slot) slot->qty = static_cast<std::uint32_t>(whole(0, 6));
                    if (slot && slot->qty == 0) slot.reset();
                }
                return slots;
            }
        }
    };

    std::map<std::string, int> outcomes;
    for (int trial = 0; trial < 4000; ++trial) {
        UiState ui;
        ui.build_mode = true;
        ui.selected_piece = static_cast<std::uint16_t>(whole(0, static_cast<int>(table.pieces.size()) - 1));
        ui.rotation = static_cast<std::uint8_t>(whole(0, 3));
        ui.level_offset = static_cast<std::int8_t>(whole(-1, 1));
        // Eyes range 4 m past each side of the plot and up to 9 m above head height, so
        // outside-plot refusals, higher levels and reach all come up.
        const Vec3 eye{corner.x + uniform(-4.0f, 44.0f), 1.7f + uniform(0.0f, 9.0f), corner.z + uniform(-4.0f, 44.0f)};
        const Vec3 direction = forward_direction(uniform(0.0f, 6.2831853f), uniform(-1.45f, 0.2f));
        state().inventory = random_inventory();

        const BuildPreview preview = compute_build_preview(ui, state(), eye, direction);
        // Build mode is on and the own plot is set, so every trial must give a verdict.
        ASSERT_NE(preview.state, PreviewState::none);
        // Outside the plot the server is not asked; the preview's refusal is only counted.
        if (preview.refusal == OUTSIDE_OWN_PLOT) {
            ++outcomes[preview.refusal];
            continue;
        }
        const PlacedPiece& ghost = preview.ghost;
        const BuildRequest request{ghost.type, ghost.ax, ghost.az, ghost.level, ghost.rot};
        // The builder's feet stand 1.7 m below the eye, matching the eye height used throughout
        // these tests.
        const Actor builder{ALICE, state().inventory, SkillSet{}, Vec3{eye.x, eye.y - 1.7f, eye.z}};
        const Result<BuildOutcome> built = build_request(world(), builder, request, collision(), {}, TEST_NOW);

        const std::string context = fmt::format("trial {}: type {} at ({}, {}) level {} rot {}", trial, ghost.type,
                                                ghost.ax, ghost.az, ghost.level, ghost.rot);
        // A valid preview must be built by the server, and the built piece is then replicated into
        // the client so later trials see it as occupant or support, as the server does.
        if (preview.state == PreviewState::valid) {
            ASSERT_TRUE(built.ok()) << context << ": the server refused with " << built.error();
            ++outcomes["valid"];
            // The new piece reaches the client as the server replicates it.
            handle_server_message(state(), encode_plot_pieces(table, built->plot, std::span(&built->piece, 1)),
                                  session.world());
        } else {
            ASSERT_FALSE(built.ok()) << context << ": the server built what the preview refused with "
                                     << preview.refusal;
            EXPECT_EQ(built.error(), preview.refusal) << context;
            // Material refusals name amounts that vary, so they are counted under one key.
            ++outcomes[preview.refusal.starts_with("Faltam") ? "Faltam" : preview.refusal];
        }
    }
    // Each outcome must turn up at least 10 times, so the agreement above is tested on every
    // refusal.
    for (const char* seen : {"valid", "Faltam", "Longe demais para construir aí", "Só dá para construir no seu lote",
                             "Já existe uma peça aqui", "Precisa de uma parede embaixo para apoiar"}) {
        EXPECT_GE(outcomes[seen], 10) << seen << " among " << ::testing::PrintToString(outcomes);
    }
}

}  // namespace
}  // namespace ilvo
