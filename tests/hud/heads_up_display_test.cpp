/*
 * Checks draw_ui over whole frames. It covers what shows before the session is in the game, the
 * order in which in-game layers stack, and the prompt for the look target. It also covers which
 * panel wins when several apply, the zone labels, and the hand-work progress bar. Each test sets
 * state and ui on the fixture and calls draw with an optional cursor and camera. It then reads
 * back the recorded texts, rectangles and hover outputs. Positions derive from the frame centre
 * and the fixed per-character advance, so each expected width is width_of the exact text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../support/catalog_tables.h"
#include "../support/piece_fixture.h"
#include "hud/draw_ui.h"
#include "hud/zone_label.h"
#include "hud_fixture.h"
#include "scene/zone.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

// The key-help line as players read it, spelled out here rather than taken
// from the code, so that a slip in the game's text shows.
const std::string KEY_HELP_LINE =
    "E  interagir     Tab  inventário     C  trabalhar     K  habilidades     B  construir     H  ir para o seu lote     "
    "Y  aceitar aula     Esc  sair";

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The centre of the 1920 x 1080 frame is (960, 540). The status box, crosshair and prompt are laid
// out around it.
constexpr float CX = FRAME_W / 2.0f;
constexpr float CY = FRAME_H / 2.0f;

class HeadsUpDisplay : public HudTest {};

TEST_F(HeadsUpDisplay, BeforeTheGameOnlyTheStatusBox) {
    const struct {
        const char* name;
        SessionPhase phase;
        const char* refusal;
        const char* text;
        std::uint32_t colour;
    } cases[] = {
        {"connecting", SessionPhase::Connecting, "", "Conectando ao servidor…", COLOUR_TEXT},
        {"logging in", SessionPhase::LoggingIn, "", "Entrando…", COLOUR_TEXT},
        {"refused", SessionPhase::Refused, "Nome em uso", "Login recusado: Nome em uso", COLOUR_WARNING},
        {"refused without a reason", SessionPhase::Refused, "", "Login recusado: ", COLOUR_WARNING},
    };
    // A notice and an inventory hover are set so the test can show that, outside the game, the
    // notice is not drawn and the hover is not cleared.
    state().notices.push_back(NoticeEntry{"Olá", state().clock()});
    ui.hovered_inventory_slot = 4;
    for (const auto& c : cases) {
        state().phase = c.phase;
        state().refusal = c.refusal;
        draw();
        const float w = width_of(c.text, TEXT_TITLE);
        // The status text is centred, and its box pads it by 24 px on each side. A text w wide
        // gets a box w + 48 wide and 64 high, whose top is 14 px above the text's.
        EXPECT_THAT(texts(), ElementsAre(DrawnText{c.text, CX - w / 2.0f, CY - 66.0f, TEXT_TITLE, c.colour})) << c.name;
        EXPECT_THAT(rects(), ElementsAre(DrawnRect{CX - w / 2.0f - 24.0f, CY - 80.0f, w + 48.0f, 64.0f,
                                                   COLOUR_PANEL_BACKGROUND}))
            << c.name;
        EXPECT_EQ(ui.hovered_inventory_slot, 4) << c.name << ": the hover outputs stay";
    }
}

TEST_F(HeadsUpDisplay, InTheGameInStackingOrder) {
    // The hover outputs are set beforehand here so the test can show that a frame with no panel
    // open clears them.
    state().notices.push_back(NoticeEntry{"Olá", state().clock()});
    ui.hovered_inventory_slot = 4;
    ui.hovered_recipe = 2;
    // A camera at x 0, z 0 is in the central square, which gives the zone label.
    draw(0.0f, 0.0f, Vec3{0.0f, 1.7f, 0.0f});
    const float zone_w = width_of("Praça central", TEXT_NORMAL);
    // The stacking order is: the notice text twice, the zone label, then the key help line twice.
    // The first key help copy is the shadow, offset one pixel right and one pixel down from the
    // dim copy.
    EXPECT_THAT(text_strings(), ElementsAre("Olá", "Olá", "Praça central", KEY_HELP_LINE, KEY_HELP_LINE));
    EXPECT_EQ(find("Praça central"), (DrawnText{"Praça central", CX - zone_w / 2.0f, 20.0f, TEXT_NORMAL, COLOUR_TEXT}));
    EXPECT_EQ(texts()[3], (DrawnText{KEY_HELP_LINE, 25.0f, FRAME_H - 39.0f, TEXT_SMALL, COLOUR_TEXT_SHADOW}));
    EXPECT_EQ(texts()[4], (DrawnText{KEY_HELP_LINE, 24.0f, FRAME_H - 40.0f, TEXT_SMALL, COLOUR_DIM_TEXT}));
    // The crosshair is an 8 px backing square under a 4 px dot, both centred. The zone box pads
    // its text by 14 px on each side and is 35.3 px high from y 14.
    EXPECT_THAT(rects(), ElementsAre(DrawnRect{CX - 4.0f, CY - 4.0f, 8.0f, 8.0f, COLOUR_CROSSHAIR_BACKING},
                                     DrawnRect{CX - 2.0f, CY - 2.0f, 4.0f, 4.0f, COLOUR_TEXT},
                                     DrawnRect{CX - zone_w / 2.0f - 14.0f, 14.0f, zone_w + 28.0f, 35.3f,
                                               COLOUR_ZONE_LABEL_BOX}));
    EXPECT_FALSE(ui.hovered_inventory_slot || ui.hovered_chest_slot || ui.hovered_input_slot ||
                 ui.hovered_output_slot || ui.hovered_recipe || ui.hovered_skill)
        << "no panel, no hover";
}

// Covers each kind of target: resource nodes, ground items, pieces and players, including cases
// where the thing is gone, unloaded or unnamed.
TEST_F(HeadsUpDisplay, PromptsOfTheLookTarget) {
    state().pieces = one_type_per_kind();
    state().item_names = {"Pedra"};
    // GroundItem's leading values come out as quantity, item index and quality. Item 32 has index
    // 9, which is past the single name, so it shows "?".
    state().ground_items[31] = GroundItem{3, 0, 40, 0.0f, 0.0f, 0.0f};
    state().ground_items[32] = GroundItem{1, 9, 70, 0.0f, 0.0f, 0.0f};
    // Kiln piece 8 on plot 5. Its 100.0f shows as "100%", and its 50 shows as the quality.
    state().plot_pieces[5][8] = PlacedPiece{8, 100.0f, KILN, 1, 1, 0, 0, 50};
    // Player 9 has a name. Player 10 has no entry, so the prompt shows "?" for them.
    state().player_infos[9] = PlayerInfoEntry{"bea", {}};
    const struct {
        const char* name;
        LookTarget target;
        std::optional<std::string> prompt;
    } cases[] = {
        {"debris", NodeTarget{NodeKind::debris_heap, 0}, "[E] Vasculhar o entulho"},
        {"clay", NodeTarget{NodeKind::clay_deposit, 0}, "[E] Extrair argila"},
        {"stone", NodeTarget{NodeKind::stone_deposit, 0}, "[E] Quebrar pedra"},
        {"tree", NodeTarget{NodeKind::tree, 0}, "[E] Cortar madeira"},
        {"a ground item", GroundItemTarget{31}, "[E] Pegar: Pedra x3 · qualidade 40"},
        {"an item of an unknown index", GroundItemTarget{32}, "[E] Pegar: ? x1 · qualidade 70"},
        {"an item that left the ground", GroundItemTarget{33}, std::nullopt},
        {"a piece", PieceTarget{5, 8}, "[E] Usar · forno · 100% · qualidade 50"},
        {"a piece that is gone", PieceTarget{5, 9}, std::nullopt},
        {"a piece of an unloaded plot", PieceTarget{6, 8}, std::nullopt},
        {"a player", PlayerTarget{9}, "bea      [G] ensinar      [P] permitir / proibir usar suas máquinas"},
        {"a player without a name", PlayerTarget{10},
         "?      [G] ensinar      [P] permitir / proibir usar suas máquinas"},
        {"nothing", std::monostate{}, std::nullopt},
    };
    for (const auto& c : cases) {
        ui.look_target = c.target;
        draw();
        const std::vector<DrawnRect> boxes = rects_of(COLOUR_PROMPT_BOX);
        // The crosshair backing is drawn for every target, whether or not there is a prompt.
        EXPECT_EQ(rects_of(COLOUR_CROSSHAIR_BACKING).size(), 1u) << c.name << ": the crosshair shows either way";
        if (!c.prompt) {
            EXPECT_THAT(boxes, IsEmpty()) << c.name;
            continue;
        }
        const float w = width_of(*c.prompt, TEXT_NORMAL);
        // A prompt of width w is centred, 36 px below the frame centre. Its box is padded 14 px on
        // each side and starts 30 px below the centre.
        EXPECT_EQ(find(*c.prompt), (DrawnText{*c.prompt, CX - w / 2.0f, CY + 36.0f, TEXT_NORMAL, COLOUR_TEXT}))
            << c.name;
        EXPECT_THAT(boxes,
                    ElementsAre(DrawnRect{CX - w / 2.0f - 14.0f, CY + 30.0f, w + 28.0f, 35.3f, COLOUR_PROMPT_BOX}))
            << c.name;
    }
}

TEST_F(HeadsUpDisplay, APanelHidesTheCrosshairAndTheBuildDisplay) {
    state().pieces = one_type_per_kind();
    ui.build_mode = true;
    ui.look_target = NodeTarget{NodeKind::tree, 0};
    draw();
    // In build mode the usual key help gives way to build mode's own line, but the look prompt
    // still shows.
    EXPECT_FALSE(find(KEY_HELP_LINE)) << "build mode shows its own key line";
    EXPECT_TRUE(find("[E] Cortar madeira"));

    // An open inventory hides the prompt, the crosshair and the piece bar. It also brings back the
    // normal key help, even in build mode.
    ui.inventory_open = true;
    draw();
    EXPECT_TRUE(find(KEY_HELP_LINE));
    EXPECT_FALSE(find("[E] Cortar madeira"));
    EXPECT_THAT(rects_of(COLOUR_CROSSHAIR_BACKING), IsEmpty());
    EXPECT_THAT(rects_of(COLOUR_PIECE_BAR_SLOT), IsEmpty());
}

TEST_F(HeadsUpDisplay, OnlyTheFirstPanelThatApplies) {
    state().pieces = one_type_per_kind();
    // Both the chest view and the work panel apply here; only the chest panel is drawn, not the
    // work panel.
    state().plot_pieces[5][8] = piece(8, CHEST, 1, 1, 0);
    ui.chest_view = 8;
    ui.work_open = true;
    draw();
    EXPECT_TRUE(find("Baú"));
    EXPECT_FALSE(find("Trabalhar"));
}

TEST_F(HeadsUpDisplay, ZoneLabels) {
    // Plot 0 is the player's own, plot 1 belongs to named player 9, plot 2 to player 10 who has no
    // info, and plot 3 to nobody.
    const PlotCorners corners = compute_plot_corners();
    state().plot_owners[0] = OWN_SLOT;
    state().plot_owners[1] = 9;
    state().plot_owners[2] = 10;
    state().player_infos[9] = PlayerInfoEntry{"bea", {}};
    // A point 20 units inside a plot's corner, in both x and z.
    const auto inside = [&](std::uint16_t plot) { return std::pair{corners[plot].x + 20.0f, corners[plot].z + 20.0f}; };
    const struct {
        const char* name;
        std::pair<float, float> at;
        ZoneKind kind;
        ZoneLabel label;
    } cases[] = {
        {"own plot", inside(0), ZoneKind::plot, {"Seu lote", COLOUR_GOOD}},
        {"another's plot", inside(1), ZoneKind::plot, {"Lote de bea", COLOUR_TEXT}},
        {"a plot of a player without a name", inside(2), ZoneKind::plot, {"Lote de ?", COLOUR_TEXT}},
        {"a vacant plot", inside(3), ZoneKind::plot, {"Lote vago", COLOUR_DIM_TEXT}},
        {"the square", {0.0f, 0.0f}, ZoneKind::central_square, {"Praça central", COLOUR_TEXT}},
        {"a street", {corners[3].x - 2.0f, corners[3].z + 20.0f}, ZoneKind::street, {"Rua", COLOUR_DIM_TEXT}},
        {"common land", {500.0f, 0.0f}, ZoneKind::common_land, {"Terra comum", COLOUR_TEXT}},
        {"danger", {700.0f, 0.0f}, ZoneKind::danger, {"Zona perigosa", COLOUR_WARNING}},
    };
    for (const auto& c : cases) {
        // ASSERT makes a point that misses its zone stop the loop before its label is compared.
        ASSERT_EQ(zone_at(c.at.first, c.at.second).kind, c.kind) << c.name;
        EXPECT_EQ(zone_label(state(), c.at.first, c.at.second), c.label) << c.name;
    }
    // Without an own slot, plot 0's owner no longer matches the player, and no player info names
    // that owner. It therefore reads as another player's plot named "?".
    state().own.slot.reset();
    EXPECT_EQ(zone_label(state(), inside(0).first, inside(0).second), (ZoneLabel{"Lote de ?", COLOUR_TEXT}))
        << "before Welcome no plot is the own";
}

TEST_F(HeadsUpDisplay, HandWorkProgress) {
    state().recipes = recipes_of({recipe("Tábua", 1.0f, 0)});
    // The bar is 520 px wide and centred, so it starts at x (1920 - 520) / 2 = 700; its top is at
    // y 1080 - 210 = 870.
    const float x = (FRAME_W - 520.0f) / 2.0f;
    const float y = FRAME_H - 210.0f;
    // The fill is 520 px times the finished share of the current unit. With 2 of 4 s left it is
    // 260, and one second later 390. The share never passes full, so a unit of no length shows
    // full; with one unit left, the label is the recipe name alone.
    const struct {
        const char* name;
        CraftJobStatus job;
        double seconds_since;
        const char* label;
        float fill;
    } cases[] = {
        {"half done, three left", {0, 2.0f, 4.0f, 3}, 0.0, "Tábua  ·  faltam 3", 260.0f},
        {"time moves it on", {0, 2.0f, 4.0f, 3}, 1.0, "Tábua  ·  faltam 3", 390.0f},
        {"never past full", {0, 2.0f, 4.0f, 2}, 9.0, "Tábua  ·  faltam 2", 520.0f},
        {"one left: the name alone", {0, 4.0f, 4.0f, 1}, 0.0, "Tábua", 0.0f},
        {"units of no time show full", {0, 0.0f, 0.0f, 1}, 0.0, "Tábua", 520.0f},
    };
    for (const auto& c : cases) {
        // Each case restarts the status at the current clock. Only that case's seconds_since has
        // then passed when it is drawn, even though the fixture's clock keeps moving on across
        // cases.
        state().work_status = WorkStatus{state().clock(), c.job};
        session.clock().advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(c.seconds_since)));
        draw();
        const float w = width_of(c.label, TEXT_NORMAL);
        // The label is centred and sits 31.3 px above the bar.
        EXPECT_EQ(find(c.label), (DrawnText{c.label, (FRAME_W - w) / 2.0f, y - 31.3f, TEXT_NORMAL, COLOUR_TEXT}))
            << c.name;
        EXPECT_THAT(rects_of(COLOUR_HAND_WORK_FILL), ElementsAre(DrawnRect{x, y, c.fill, 14.0f, COLOUR_HAND_WORK_FILL}))
            << c.name;
        EXPECT_THAT(rects_of(COLOUR_PROGRESS_TRACK), ElementsAre(DrawnRect{x, y, 520.0f, 14.0f, COLOUR_PROGRESS_TRACK}))
            << c.name;
    }
    // Recipe index 1 is outside the one-recipe catalogue, so no fill is drawn.
    state().work_status = WorkStatus{state().clock(), {1, 2.0f, 4.0f, 3}};
    draw();
    EXPECT_THAT(rects_of(COLOUR_HAND_WORK_FILL), IsEmpty()) << "a recipe outside the catalogue";
}

}  // namespace
}  // namespace ilvo
