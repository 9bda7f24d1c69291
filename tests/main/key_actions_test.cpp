/*
 * Tests handle_input_actions, which turns one frame's held keys and mouse buttons into UiState
 * changes, requests to the server, a cursor mode and a quit flag. The ClientFixture's state holds
 * the player's own plot with a chest, a kiln and a floor, plus another plot with a chest. Presses
 * count on their edge, since UiState remembers what was held the frame before. frame runs one
 * frame of held input, tap runs a press then a release, and sent returns the requests sent since
 * it was last read, which lets a test check each step alone.
 */
#include "main/key_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/catalog_tables.h"
#include "../support/client_fixture.h"
#include "../support/piece_fixture.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture's own slot owns OWN_PLOT. No owner is set for OTHER_PLOT.
constexpr std::uint16_t OWN_PLOT = 7;
constexpr std::uint16_t OTHER_PLOT = 8;
constexpr std::uint32_t CHEST_ID = 40;
constexpr std::uint32_t KILN_ID = 41;
constexpr std::uint32_t FLOOR_ID = 42;
constexpr std::uint32_t OTHERS_CHEST_ID = 50;

class KeyActions : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // A catalogue with one piece type per kind. The piece-selection tests depend on how many
        // types it holds.
        state().pieces = one_type_per_kind();
        state().plot_owners[OWN_PLOT] = OWN_SLOT;
        state().plot_pieces[OWN_PLOT] = {{CHEST_ID, piece(CHEST_ID, CHEST, 1, 1, 0)},
                                         {KILN_ID, piece(KILN_ID, KILN, 3, 1, 0)},
                                         {FLOOR_ID, piece(FLOOR_ID, FLOOR, 5, 1, 0)}};
        state().plot_pieces[OTHER_PLOT] = {{OTHERS_CHEST_ID, piece(OTHERS_CHEST_ID, CHEST, 1, 1, 0)}};
    }

    // One frame with exactly these inputs held.
    InputActions frame(std::initializer_list<int> keys, std::initializer_list<int> buttons = {}) {
        // ui is updated in place. The returned actions hold only what changed in this frame.
        return handle_input_actions(ui, held(keys, buttons), state());
    }
    // Pressed in one frame, released in the next.
    InputActions tap(std::initializer_list<int> keys, std::initializer_list<int> buttons = {}) {
        InputActions actions = frame(keys, buttons);
        // The release frame matters: without it, the next tap of the same key would not be a new
        // press.
        frame({});
        return actions;
    }

    UiState ui;
};

TEST_F(KeyActions, KeyPressedGivesOneEdgePerPress) {
    // key_pressed records the held state in ui, so only the frame in which a key goes down returns
    // true.
    EXPECT_TRUE(key_pressed(ui, held({KEY_E}), KEY_E));
    EXPECT_FALSE(key_pressed(ui, held({KEY_E}), KEY_E)) << "still held";
    EXPECT_FALSE(key_pressed(ui, held({}), KEY_E)) << "released";
    EXPECT_TRUE(key_pressed(ui, held({KEY_E}), KEY_E)) << "pressed again";
    // A negative key lies outside the held set and never counts as pressed.
    EXPECT_FALSE(key_pressed(ui, held({}), -1)) << "an unknown key is never pressed";
}

TEST_F(KeyActions, HoldingTabTogglesTheInventoryOnce) {
    const InputActions opened = frame({KEY_TAB});
    EXPECT_TRUE(ui.inventory_open);
    EXPECT_EQ(opened.cursor, CursorMode::Free);
    for (int i = 0; i < 5; ++i) {
        const InputActions held_on = frame({KEY_TAB});
        EXPECT_TRUE(ui.inventory_open);
        // The cursor is set only on the frame the panel toggles. While Tab stays down it is left
        // unset.
        EXPECT_FALSE(held_on.cursor);
    }
    frame({});
    const InputActions closed = frame({KEY_TAB});
    EXPECT_FALSE(ui.inventory_open);
    EXPECT_EQ(closed.cursor, CursorMode::Captured);
    EXPECT_THAT(sent(), IsEmpty());
}

// Escape undoes one layer per press: an open panel first, then build mode, and only when neither
// is left does it quit.
TEST_F(KeyActions, EscapeClosesAPanelThenLeavesBuildModeThenQuits) {
    ui.inventory_open = true;
    ui.build_mode = true;
    EXPECT_FALSE(tap({KEY_ESCAPE}).quit);
    EXPECT_FALSE(ui.inventory_open);
    EXPECT_TRUE(ui.build_mode) << "closing the panel was all";
    EXPECT_FALSE(tap({KEY_ESCAPE}).quit);
    EXPECT_FALSE(ui.build_mode);
    EXPECT_TRUE(tap({KEY_ESCAPE}).quit);
}

TEST_F(KeyActions, PanelsOpenOneAtATimeAndCloseByTheirOwnKeys) {
    const struct {
        const char* name;
        int open;
        bool UiState::*flag;
        int other_key;  // does not close it
    } cases[] = {
        {"work panel", KEY_C, &UiState::work_open, KEY_K},
        {"skills panel", KEY_K, &UiState::skills_open, KEY_C},
        {"inventory", KEY_TAB, &UiState::inventory_open, KEY_C},
    };
    for (const auto& c : cases) {
        ui = UiState{};
        // Opening any panel frees the cursor.
        EXPECT_EQ(tap({c.open}).cursor, CursorMode::Free) << c.name;
        EXPECT_TRUE(ui.*c.flag) << c.name;
        tap({c.other_key});
        EXPECT_TRUE(ui.*c.flag) << c.name << ": another panel's key";
        // Work and skills never stay open together.
        EXPECT_FALSE(ui.work_open && ui.skills_open) << c.name;
        tap({KEY_E});
        EXPECT_TRUE(ui.*c.flag) << c.name << ": E closes only containers";
        // The inventory is closed here with Escape. The other panels close with their own key.
        tap({c.open == KEY_TAB ? KEY_ESCAPE : c.open});
        EXPECT_FALSE(any_panel_open(ui)) << c.name;
    }
}

TEST_F(KeyActions, BeforeTheGameOnlyTheInventoryOpensAndNothingIsSent) {
    // Outside the playing phase only Tab acts. Panel, home, lesson and build keys change nothing
    // and send nothing.
    state().phase = SessionPhase::LoggingIn;
    tap({KEY_C});
    tap({KEY_K});
    EXPECT_FALSE(any_panel_open(ui));
    tap({KEY_TAB});
    EXPECT_TRUE(ui.inventory_open);
    tap({KEY_TAB});
    EXPECT_FALSE(ui.inventory_open);
    tap({KEY_H, KEY_Y, KEY_B});
    EXPECT_FALSE(ui.build_mode);
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(KeyActions, PieceSelectionWrapsAndIgnoresKeysBeyondTheCatalogue) {
    // With only two types left, the third number key lies past the catalogue and is ignored.
    state().pieces = pieces_of({state().pieces.pieces[0], state().pieces.pieces[1]});
    ui.build_mode = true;
    tap({KEY_1 + 2});
    EXPECT_EQ(ui.selected_piece, 0) << "3 selects nothing with two types";
    tap({KEY_1 + 1});
    EXPECT_EQ(ui.selected_piece, 1);
    // X steps forward and Z steps back, both wrapping around the type count.
    tap({KEY_X});
    EXPECT_EQ(ui.selected_piece, 0) << "X on the last type wraps to 0";
    tap({KEY_Z});
    EXPECT_EQ(ui.selected_piece, 1) << "Z on type 0 wraps to the last";
    tap({KEY_R});
    tap({KEY_R});
    tap({KEY_R});
    tap({KEY_R});
    tap({KEY_R});
    // Five R presses end at rotation 1, so rotation wraps rather than growing.
    EXPECT_EQ(ui.rotation, 1);
}

TEST_F(KeyActions, PieceKeysAfterTheFirstPressedAreNotPolled) {
    ui.build_mode = true;
    // With 1 and 2 both down, only the first pressed key is polled this frame, so 2's edge stays
    // unread.
    frame({KEY_1, KEY_1 + 1});
    EXPECT_EQ(ui.selected_piece, 0);
    // 1 is still held and gives no edge. 2 is polled now and still has its edge, since an edge is
    // cleared only when polled.
    frame({KEY_1, KEY_1 + 1});
    EXPECT_EQ(ui.selected_piece, 1) << "2 keeps its edge until it is polled";
    tap({KEY_EQUAL});
    EXPECT_EQ(ui.selected_piece, 1) << "the 12th key needs 12 types";
    tap({KEY_MINUS});
    EXPECT_EQ(ui.selected_piece, 1);
    // Key 7 selects index 6, so the catalogue holds at least seven types.
    tap({KEY_1 + 6});
    EXPECT_EQ(ui.selected_piece, 6);
}

TEST_F(KeyActions, LevelOffsetStaysWithinThreeAndBuildModeResetsIt) {
    ui.build_mode = true;
    // Five raises stop at +3.
    for (int i = 0; i < 5; ++i) tap({KEY_PAGE_UP});
    EXPECT_EQ(ui.level_offset, 3);
    tap({KEY_LEFT_BRACKET});
    EXPECT_EQ(ui.level_offset, 2);
    // PAGE_DOWN and LEFT_BRACKET both lower the level, and held in the same frame they lower it
    // once.
    frame({KEY_PAGE_DOWN, KEY_LEFT_BRACKET});
    EXPECT_EQ(ui.level_offset, 1) << "both keys of a pair in one frame count once";
    frame({});
    // Seven lowerings from +1 stop at -3.
    for (int i = 0; i < 7; ++i) tap({KEY_LEFT_BRACKET});
    EXPECT_EQ(ui.level_offset, -3);
    tap({KEY_RIGHT_BRACKET});
    EXPECT_EQ(ui.level_offset, -2);
    // Leaving build mode puts the offset back to 0.
    tap({KEY_B});
    EXPECT_FALSE(ui.build_mode);
    EXPECT_EQ(ui.level_offset, 0);
    tap({KEY_PAGE_UP});
    EXPECT_EQ(ui.level_offset, 0) << "only in build mode";
}

TEST_F(KeyActions, EWithAContainerOpenClosesItWithoutReopening) {
    ui.look_target = PieceTarget{OWN_PLOT, CHEST_ID};
    EXPECT_EQ(tap({KEY_E}).cursor, CursorMode::Free);
    EXPECT_EQ(ui.chest_view, CHEST_ID);
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{OpenContainer{CHEST_ID}}));

    // E with the chest open closes it, even though the chest is still targeted, and the cursor is
    // captured again.
    const InputActions closed = frame({KEY_E});
    EXPECT_FALSE(ui.chest_view) << "the crosshair still rests on the chest";
    EXPECT_EQ(closed.cursor, CursorMode::Captured);
    EXPECT_THAT(sent(), IsEmpty()) << "closing a chest sends nothing";
    // While E stays held, the chest does not open again.
    frame({KEY_E});
    EXPECT_FALSE(ui.chest_view) << "not until the next press";
    frame({});
    tap({KEY_E});
    EXPECT_EQ(ui.chest_view, CHEST_ID);
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{OpenContainer{CHEST_ID}}));

    ui.chest_view.reset();
    ui.look_target = PieceTarget{OWN_PLOT, KILN_ID};
    // A stale view of this kiln is left over from before.
    state().machine_view = MachineView{KILN_ID, {}, {}, "Parado", Duration{}, std::nullopt};
    tap({KEY_E});
    EXPECT_EQ(ui.kiln_view, KILN_ID);
    EXPECT_FALSE(state().machine_view) << "the old view goes until the server's arrives";
    tap({KEY_E});
    EXPECT_FALSE(ui.kiln_view);
    // Closing a kiln sends CloseContainer, while closing a chest sends nothing.
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{OpenContainer{KILN_ID}}, ClientRequest{CloseContainer{}}));
}

TEST_F(KeyActions, AVanishedContainerClosesEveryPanel) {
    ui.chest_view = CHEST_ID;
    // Each frame checks that the open container is still among its plot's loaded pieces. A missing
    // chest closes every panel.
    state().plot_pieces[OWN_PLOT].erase(CHEST_ID);
    EXPECT_EQ(frame({}).cursor, CursorMode::Captured);
    EXPECT_FALSE(any_panel_open(ui));
    EXPECT_THAT(sent(), IsEmpty()) << "a chest is closed without CloseContainer";

    ui.kiln_view = KILN_ID;
    // A kiln whose plot is gone closes the panels too, and it does send CloseContainer.
    state().plot_pieces.erase(OWN_PLOT);  // the plot unloaded
    frame({});
    EXPECT_FALSE(any_panel_open(ui));
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{CloseContainer{}}));
}

TEST_F(KeyActions, RequestsWithoutAPanel) {
    const struct {
        const char* name;
        LookTarget target;
        std::vector<int> keys;
        std::vector<ClientRequest> expected;
    } cases[] = {
        {"H goes home", {}, {KEY_H}, {TeleportHome{}}},
        {"Y accepts a lesson", {}, {KEY_Y}, {AcceptLesson{}}},
        {"G offers a lesson to the player", PlayerTarget{9}, {KEY_G}, {OfferLesson{9}}},
        {"P toggles the player's permission", PlayerTarget{9}, {KEY_P}, {TogglePermission{9}}},
        {"G without a player", NodeTarget{NodeKind::tree, 4}, {KEY_G, KEY_P}, {}},
        {"T repairs the piece", PieceTarget{OTHER_PLOT, FLOOR_ID}, {KEY_T}, {RepairPiece{FLOOR_ID}}},
        {"E on a node", NodeTarget{NodeKind::clay_deposit, 12}, {KEY_E}, {Interact{InteractTarget::resource_node, 12}}},
        {"E on a ground item", GroundItemTarget{77}, {KEY_E}, {Interact{InteractTarget::ground_item, 77}}},
        {"E on another player's chest",
         PieceTarget{OTHER_PLOT, OTHERS_CHEST_ID},
         {KEY_E},
         {OpenContainer{OTHERS_CHEST_ID}}},
        {"E on a floor", PieceTarget{OWN_PLOT, FLOOR_ID}, {KEY_E}, {}},
        {"E on a piece of an unloaded plot", PieceTarget{OTHER_PLOT + 1, CHEST_ID}, {KEY_E}, {}},
        {"E on a player", PlayerTarget{9}, {KEY_E}, {}},
        {"E on nothing", {}, {KEY_E}, {}},
        {"right click outside build mode", PieceTarget{OWN_PLOT, FLOOR_ID}, {}, {}},
    };
    // Each case starts from a fresh UiState and also holds the right button, which outside build
    // mode sends nothing.
    for (const auto& c : cases) {
        ui = UiState{};
        ui.look_target = c.target;
        InputSnapshot input;
        for (const int key : c.keys) input.keys_held.set(static_cast<std::size_t>(key));
        // The right button is set in every case, so no case's keys may turn it into a request.
        input.buttons_held.set(MOUSE_BUTTON_RIGHT);
        handle_input_actions(ui, input, state());
        EXPECT_EQ(sent(), c.expected) << c.name;
    }
}

TEST_F(KeyActions, BuildModeClicks) {
    // A valid preview carries a ghost. The click sends its kind and the next four values as a
    // BuildRequest; the rest stay in the ghost.
    BuildPreview valid{PreviewState::valid, "", PlacedPiece{0, 1.0f, WALL, 2, 3, 1, 1, 50}, OWN_PLOT};
    BuildPreview refused{PreviewState::refused, "Já existe uma peça aqui", valid.ghost, OWN_PLOT};
    ui.build_mode = true;

    ui.build_preview = valid;
    tap({}, {MOUSE_BUTTON_LEFT});
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{PlacePiece{BuildRequest{WALL, 2, 3, 1, 1}}}));

    // A button kept down over two frames places only once.
    frame({}, {MOUSE_BUTTON_LEFT});
    frame({}, {MOUSE_BUTTON_LEFT});
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{PlacePiece{BuildRequest{WALL, 2, 3, 1, 1}}}))
        << "a held button clicks once";
    frame({});

    ui.build_preview = refused;
    // The clock moves forward so the notice's time can be checked against it.
    session.clock().advance(std::chrono::seconds(3));
    tap({}, {MOUSE_BUTTON_LEFT});
    EXPECT_THAT(sent(), IsEmpty());
    // A refused preview sends nothing and adds its reason as a notice stamped with the current
    // state clock.
    ASSERT_EQ(state().notices.size(), 1u);
    EXPECT_EQ(state().notices.back(), (NoticeEntry{"Já existe uma peça aqui", state().clock()}));

    // An empty preview neither sends a request nor adds a notice.
    ui.build_preview = BuildPreview{};
    tap({}, {MOUSE_BUTTON_LEFT});
    EXPECT_THAT(sent(), IsEmpty()) << "no preview, nothing";
    EXPECT_EQ(state().notices.size(), 1u);

    ui.look_target = PieceTarget{OWN_PLOT, FLOOR_ID};
    // A right click in build mode dismantles the piece in sight.
    tap({}, {MOUSE_BUTTON_RIGHT});
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{DismantlePiece{FLOOR_ID}}));
}

TEST_F(KeyActions, RefusedClicksAddNoticesWithoutTrimming) {
    ui.build_mode = true;
    ui.build_preview = BuildPreview{PreviewState::refused, "Longe demais para construir aí", {}, OWN_PLOT};
    // Each refused click adds a notice, and all eight are kept.
    for (int i = 0; i < 8; ++i) tap({}, {MOUSE_BUTTON_LEFT});
    EXPECT_EQ(state().notices.size(), 8u);
}

TEST_F(KeyActions, ClicksInPanels) {
    // Inventory slot 2 holds a stack, and slot 3 stays empty.
    state().inventory[2] = ItemStack{4, 5, 0, 50};
    state().recipes = recipes_of({RecipeDef{}, RecipeDef{}});
    const auto in_chest = [](UiState& u) { u.chest_view = CHEST_ID; };
    const auto in_kiln = [](UiState& u) { u.kiln_view = KILN_ID; };
    const struct {
        const char* name;
        std::function<void(UiState&, ClientState&)> setup;
        std::vector<int> keys;
        int button;
        std::vector<ClientRequest> expected;
    } cases[] = {
        {"chest: a stack of the inventory goes in",
         [&](UiState& u, ClientState&) {
             in_chest(u);
             // When the hovered inventory slot holds a stack, it moves into the chest even though
             // a chest slot is hovered too.
             u.hovered_inventory_slot = 2;
             u.hovered_chest_slot = 0;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {ContainerTransfer{CHEST_ID, ContainerArea::inventory, 2}}},
        {"chest: an empty inventory slot leaves the chest slot",
         [&](UiState& u, ClientState&) {
             in_chest(u);
             // Slot 3 is empty, so the hovered chest slot is moved out instead, as the store area.
             u.hovered_inventory_slot = 3;
             u.hovered_chest_slot = 6;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {ContainerTransfer{CHEST_ID, ContainerArea::store, 6}}},
        {"chest: the right button does nothing",
         [&](UiState& u, ClientState&) {
             in_chest(u);
             u.hovered_inventory_slot = 2;
         },
         {},
         MOUSE_BUTTON_RIGHT,
         {}},
        {"kiln: a stack of the inventory goes in",
         [&](UiState& u, ClientState&) {
             in_kiln(u);
             u.hovered_inventory_slot = 2;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {ContainerTransfer{KILN_ID, ContainerArea::inventory, 2}}},
        {"kiln: the input and output need the kiln's view",
         [&](UiState& u, ClientState&) {
             in_kiln(u);
             // Without this kiln's machine view, its input and output slots give nothing.
             u.hovered_input_slot = 0;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {}},
        {"kiln: an input stack comes out",
         [&](UiState& u, ClientState& s) {
             in_kiln(u);
             // An occupied input slot wins over the hovered output slot.
             s.machine_view = MachineView{KILN_ID, {ItemStack{1, 1, 0, 50}}, {ItemStack{2, 1, 0, 50}}, "", {}, {}};
             u.hovered_input_slot = 0;
             u.hovered_output_slot = 0;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {ContainerTransfer{KILN_ID, ContainerArea::store, 0}}},
        {"kiln: an output stack is taken",
         [&](UiState& u, ClientState& s) {
             in_kiln(u);
             // An empty input slot lets the hovered output slot be taken.
             s.machine_view = MachineView{KILN_ID, {std::nullopt}, {ItemStack{2, 1, 0, 50}}, "", {}, {}};
             u.hovered_input_slot = 0;
             u.hovered_output_slot = 0;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {ContainerTransfer{KILN_ID, ContainerArea::output, 0}}},
        {"kiln: another kiln's view",
         [&](UiState& u, ClientState& s) {
             in_kiln(u);
             // The view belongs to another kiln, so its slots are not used.
             s.machine_view = MachineView{KILN_ID + 1, {ItemStack{1, 1, 0, 50}}, {}, "", {}, {}};
             u.hovered_input_slot = 0;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {}},
        {"work: one",
         [](UiState& u, ClientState&) {
             u.work_open = true;
             // A plain click crafts one.
             u.hovered_recipe = 1;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {CraftRequest{1, 1}}},
        {"work: Shift makes 10",
         [](UiState& u, ClientState&) {
             u.work_open = true;
             u.hovered_recipe = 1;
         },
         {KEY_RIGHT_SHIFT},
         MOUSE_BUTTON_LEFT,
         {CraftRequest{1, 10}}},
        {"work: Control wins over Shift",
         [](UiState& u, ClientState&) {
             u.work_open = true;
             // Control asks for 999 and wins over Shift.
             u.hovered_recipe = 0;
         },
         {KEY_LEFT_SHIFT, KEY_RIGHT_CONTROL},
         MOUSE_BUTTON_LEFT,
         {CraftRequest{0, 999}}},
        {"work: the right button stops the work",
         [](UiState& u, ClientState& s) {
             u.work_open = true;
             // A right click with a job running sends a craft of count zero.
             s.work_status = WorkStatus{Duration{}, CraftJobStatus{1, 2.0f, 3.0f, 4}};
         },
         {},
         MOUSE_BUTTON_RIGHT,
         {CraftRequest{0, 0}}},
        {"work: nothing to stop", [](UiState& u, ClientState&) { u.work_open = true; }, {}, MOUSE_BUTTON_RIGHT, {}},
        {"skills: choose a skill",
         [](UiState& u, ClientState&) {
             u.skills_open = true;
             u.hovered_skill = 2;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {SetOfflineTraining{SkillId::alvenaria}}},
        {"skills: the chosen one again switches training off",
         [](UiState& u, ClientState& s) {
             u.skills_open = true;
             u.hovered_skill = 2;
             // Clicking the skill already in training sends no skill, switching training off.
             s.training = SkillId::alvenaria;
         },
         {},
         MOUSE_BUTTON_LEFT,
         {SetOfflineTraining{std::nullopt}}},
        {"inventory: the right button drops a stack",
         [](UiState& u, ClientState&) {
             u.inventory_open = true;
             u.hovered_inventory_slot = 2;
         },
         {},
         MOUSE_BUTTON_RIGHT,
         {DropItem{2}}},
        {"inventory: not an empty slot",
         [](UiState& u, ClientState&) {
             u.inventory_open = true;
             // An empty slot drops nothing.
             u.hovered_inventory_slot = 3;
         },
         {},
         MOUSE_BUTTON_RIGHT,
         {}},
        {"inventory: not a slot past the inventory",
         [](UiState& u, ClientState&) {
             u.inventory_open = true;
             // A slot index past the inventory is ignored, not looked up.
             u.hovered_inventory_slot = 200;
         },
         {},
         MOUSE_BUTTON_RIGHT,
         {}},
        {"inventory: keys that act without a panel do nothing",
         [](UiState& u, ClientState&) {
             u.inventory_open = true;
             // With a panel open, H, E, T and B do nothing, even with a node in sight.
             u.look_target = NodeTarget{NodeKind::tree, 1};
         },
         {KEY_H, KEY_E, KEY_T, KEY_B},
         MOUSE_BUTTON_LEFT,
         {}},
    };
    // Resets every field a setup can change, so no case leaks into the next. build_mode must stay
    // off, because panel clicks never start building.
    for (const auto& c : cases) {
        ui = UiState{};
        state().machine_view.reset();
        state().work_status.reset();
        state().training.reset();
        c.setup(ui, state());
        InputSnapshot input;
        for (const int key : c.keys) input.keys_held.set(static_cast<std::size_t>(key));
        input.buttons_held.set(static_cast<std::size_t>(c.button));
        handle_input_actions(ui, input, state());
        EXPECT_EQ(sent(), c.expected) << c.name;
        EXPECT_FALSE(ui.build_mode) << c.name;
    }
}

TEST_F(KeyActions, CursorFollowsThePanels) {
    InputActions actions;
    // update_cursor_mode sets the cursor from whether any panel is open; a kiln view counts as
    // one.
    update_cursor_mode(ui, actions);
    EXPECT_EQ(actions.cursor, CursorMode::Captured);
    ui.kiln_view = KILN_ID;
    update_cursor_mode(ui, actions);
    EXPECT_EQ(actions.cursor, CursorMode::Free);
}

TEST(InitialUiState, OnlyTheCommandLinesPanels) {
    // Only the inventory and build mode are opened, as the arguments ask. Looking at nothing and
    // having no preview are the starting state.
    const UiState ui = initial_ui_state(true, true);
    EXPECT_TRUE(ui.inventory_open);
    EXPECT_TRUE(ui.build_mode);
    EXPECT_FALSE(ui.work_open || ui.skills_open || ui.chest_view || ui.kiln_view);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ui.look_target));
    EXPECT_EQ(ui.build_preview.state, PreviewState::none);
    // Build mode alone counts as no panel.
    EXPECT_FALSE(any_panel_open(initial_ui_state(false, true)));
}

}  // namespace
}  // namespace ilvo
