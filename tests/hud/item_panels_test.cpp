/*
 * Checks the inventory, chest and kiln panels and the slot grid they share. It covers where
 * titles, slot rows, stack texts and footers land, which slot the cursor hovers, and how a hover
 * recorded in one frame drives the next frame's input. Tests open a panel through ui, draw a whole
 * frame with the cursor at a chosen point, and read back the texts, solid rectangles and hovered_*
 * outputs. The container fixture adds a chest and a kiln on plot 5 and a recipe table with a kiln
 * recipe, a hand recipe and a recipe for another station.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "../support/catalog_tables.h"
#include "../support/piece_fixture.h"
#include "hud/chest_panel.h"
#include "hud/inventory_panel.h"
#include "hud/kiln_panel.h"
#include "hud/slot_grid.h"
#include "hud_fixture.h"
#include "main/key_actions.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Indices into the four item_names set in SetUp.
constexpr std::uint16_t PEDRA = 0;
constexpr std::uint16_t PICARETA = 1;

class ItemPanels : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        state().item_names = {"Pedra", "Picareta", "Argila", "Tijolo"};
    }

    // Counts the texts drawn in the frame that have exactly these words.
    std::size_t count_of(std::string_view words) const {
        return static_cast<std::size_t>(std::ranges::count(text_strings(), std::string(words)));
    }
};

TEST_F(ItemPanels, AnEmptyInventoryShowsThirtyDashesInTwoColumns) {
    ui.inventory_open = true;
    draw();
    // The panel is 920 x 650 at (500, 215); its grid starts at (524, 295).
    EXPECT_EQ(find("Inventário  —  0/30 espaços"),
              (DrawnText{"Inventário  —  0/30 espaços", 524.0f, 233.0f, TEXT_TITLE, COLOUR_TEXT}));
    // The grid holds 30 slots in two columns of 15. Each empty slot shows a dash and has its own
    // row rectangle.
    EXPECT_EQ(count_of("—"), 30u);
    // Slots step 34 px down and columns step 444 px across. The last slot is row 14 of the second
    // column, so its dash sits 10 px in and 4 px down, at (978, 775). It is second to last among
    // the texts because the footer follows it.
    EXPECT_EQ(texts()[texts().size() - 2], (DrawnText{"—", 524.0f + 444.0f + 10.0f, 295.0f + 14.0f * 34.0f + 4.0f,
                                                      TEXT_NORMAL, COLOUR_EMPTY_SLOT_DASH}))
        << "the 30th slot ends the second column";
    // The footer sits 40 px above the panel's bottom: 215 + 650 - 40 = 825.
    EXPECT_EQ(find("Botão direito: largar a pilha no chão      Tab / Esc: fechar")->y, 825.0f);
    EXPECT_EQ(rects_of(COLOUR_ROW).size(), 30u);
    EXPECT_EQ(rects_of(COLOUR_PANEL_BACKGROUND),
              (std::vector{DrawnRect{500.0f, 215.0f, 920.0f, 650.0f, COLOUR_PANEL_BACKGROUND}}));
}

TEST_F(ItemPanels, StacksShowNameAndUsesOrQuantity) {
    // ItemStack's values come out as item, quantity, uses and quality. A stack with uses shows
    // them in place of its quantity.
    state().inventory[0] = ItemStack{PICARETA, 1, 12, 87};
    state().inventory[16] = ItemStack{PEDRA, 5, 0, 100};
    state().inventory[17] = ItemStack{9, 2, 0, 10};
    ui.inventory_open = true;
    draw();
    EXPECT_EQ(find("Inventário  —  3/30 espaços")->text, "Inventário  —  3/30 espaços");
    // The right edge for stack details is the 428 px slot less 10 px of padding. The details are
    // right-aligned to it.
    const float right = 524.0f + 428.0f - 10.0f;
    EXPECT_EQ(find("Picareta"), (DrawnText{"Picareta", 534.0f, 299.0f, TEXT_NORMAL, COLOUR_TEXT}));
    EXPECT_EQ(find("12 usos   Q 87"), (DrawnText{"12 usos   Q 87", right - width_of("12 usos   Q 87", TEXT_NORMAL),
                                                 299.0f, TEXT_NORMAL, COLOUR_DIM_TEXT}));
    // Slot 16 is one row down in the second column, so it is 444 px across and 34 px lower.
    EXPECT_EQ(find("x5   Q 100"), (DrawnText{"x5   Q 100", right + 444.0f - width_of("x5   Q 100", TEXT_NORMAL), 333.0f,
                                             TEXT_NORMAL, COLOUR_DIM_TEXT}));
    EXPECT_TRUE(find("?")) << "an item index outside the names";
    EXPECT_EQ(count_of("—"), 27u);
}

TEST_F(ItemPanels, TheSlotUnderTheMouse) {
    ui.inventory_open = true;
    // Slot 16 is the second of the second column: x 968 to 1396, y 329 to 359.
    const struct {
        const char* name;
        float mx, my;
        std::optional<std::uint8_t> slot;
    } cases[] = {
        {"its top-left corner", 968.0f, 329.0f, 16},           {"just inside its right edge", 1395.9f, 358.9f, 16},
        {"on its right edge", 1396.0f, 340.0f, std::nullopt},  {"in the gap below it", 1000.0f, 359.0f, std::nullopt},
        {"between the columns", 960.0f, 340.0f, std::nullopt}, {"the first slot", 524.0f, 295.0f, 0},
    };
    for (const auto& c : cases) {
        draw(c.mx, c.my);
        EXPECT_EQ(ui.hovered_inventory_slot, c.slot) << c.name;
        // The hovered slot's row is drawn in the hover colour.
        EXPECT_EQ(rects_of(COLOUR_ROW_HOVERED).size(), c.slot ? 1u : 0u) << c.name;
    }
}

TEST_F(ItemPanels, TheNextFramesClickActsOnTheSlotUnderTheMouse) {
    state().inventory[16] = ItemStack{PEDRA, 5, 0, 100};
    ui.inventory_open = true;
    // This frame records slot 16 as hovered. The input handler then acts on that recorded slot, so
    // holding the right button drops its stack.
    draw(968.0f, 329.0f);
    InputSnapshot click;
    click.buttons_held.set(MOUSE_BUTTON_RIGHT);
    handle_input_actions(ui, click, state());
    EXPECT_THAT(sent(), ElementsAre(ClientRequest{DropItem{16}}));
}

TEST_F(ItemPanels, TheMouseIsScaledFromWindowToFramePixels) {
    InputSnapshot input;
    input.cursor_x = 10.0;
    input.cursor_y = 20.0;
    input.window_width = 960;
    // A window 960 wide under a 1920 frame doubles the cursor, both x and y.
    const HudFrame half = hud_frame(input, FRAME_W, FRAME_H);
    EXPECT_EQ(std::pair(half.mouse_x, half.mouse_y), std::pair(20.0f, 40.0f));
    input.window_width = 0;
    // A window width of zero leaves the cursor unscaled.
    const HudFrame none = hud_frame(input, FRAME_W, FRAME_H);
    EXPECT_EQ(std::pair(none.mouse_x, none.mouse_y), std::pair(10.0f, 20.0f)) << "a window narrower than one unit";
}

TEST_F(ItemPanels, AGridDrawsNoMoreThanItsColumnsHold) {
    const ItemSlots slots(31);
    // 31 slots, but the layout's 2 and 15 hold only 30. The cursor at y 34 falls in the second row
    // of the first column, which is slot 1.
    const std::optional<std::uint8_t> hovered =
        draw_slot_grid(batch, atlas, state().item_names, slots, {0.0f, 0.0f, 100.0f, 2, 15}, frame_at(1.0f, 34.0f));
    EXPECT_EQ(rects_of(COLOUR_ROW).size() + rects_of(COLOUR_ROW_HOVERED).size(), 30u);
    EXPECT_EQ(hovered, 1);
    batch.clear();
    // With zero slots and zero rows, nothing is hovered and nothing is drawn.
    EXPECT_FALSE(draw_slot_grid(batch, atlas, state().item_names, ItemSlots{}, {0.0f, 0.0f, 100.0f, 1, 0},
                                frame_at(1.0f, 1.0f)));
    EXPECT_TRUE(batch.vertices.empty());
}

class ContainerPanels : public ItemPanels {
protected:
    void SetUp() override {
        ItemPanels::SetUp();
        PieceTable table = one_type_per_kind();
        table.pieces[KILN].name = "Forno de barro";
        state().pieces = table;
        // Chest piece 8 and kiln piece 9, both on plot 5.
        state().plot_pieces[5] = {{8, piece(8, CHEST, 1, 1, 0)}, {9, piece(9, KILN, 3, 1, 0)}};
        // The kiln recipe turns 3 Argila and 1 Pedra into 2 Tijolo in 30 s at station "forno". The
        // second recipe is made by hand.
        state().recipes = recipes_of({
            with_inputs(at_station(recipe("Tijolo", 30.0f, 3, 2), "forno"), {{2, 3}, {PEDRA, 1}}),
            recipe("À mão", 1.0f, PEDRA),
            at_station(recipe("Outro forno", 5.0f, PEDRA), "forno_2"),
        });
    }
};

TEST_F(ContainerPanels, TheChestBesideTheInventory) {
    ui.chest_view = 8;
    // The inventory side is 760 x 820 at (358, 130) and the chest side is 420 x 820 at (1142,
    // 130). Titles sit 24 px in and 18 px down.
    draw();
    // Inventory side at (358, 130); chest side at (1142, 130).
    EXPECT_EQ(find("Inventário  —  0/30"), (DrawnText{"Inventário  —  0/30", 382.0f, 148.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_EQ(find("Baú"), (DrawnText{"Baú", 1166.0f, 148.0f, TEXT_TITLE, COLOUR_TEXT}));
    // Until the chest's contents arrive, the chest side shows "Abrindo…" 80 px below the panel
    // top, where its grid will go.
    EXPECT_EQ(find("Abrindo…"), (DrawnText{"Abrindo…", 1166.0f, 210.0f, TEXT_NORMAL, COLOUR_DIM_TEXT}));
    const char* footer = "Clique numa pilha para movê-la entre o inventário e o baú      E / Tab / Esc: fechar";
    // The footer is 40 px above the panels' bottom edge at 950.
    EXPECT_EQ(find(footer)->y, 910.0f);
    EXPECT_THAT(rects_of(COLOUR_PANEL_BACKGROUND),
                ElementsAre(DrawnRect{358.0f, 130.0f, 760.0f, 820.0f, COLOUR_PANEL_BACKGROUND},
                            DrawnRect{1142.0f, 130.0f, 420.0f, 820.0f, COLOUR_PANEL_BACKGROUND}));

    // Contents for chest 7 do not match the viewed chest 8, so the panel still shows as opening.
    state().chest_view = ChestView{7, ItemSlots(3)};
    draw();
    EXPECT_TRUE(find("Abrindo…")) << "another chest's contents";

    // Once contents for chest 8 arrive, the title counts used slots over all slots. The cursor 34
    // px below the grid top hovers chest slot 1, and only one of the two grids can hover at a
    // time.
    state().chest_view = ChestView{8, {std::nullopt, ItemStack{PEDRA, 4, 0, 50}, std::nullopt}};
    draw(1166.0f + 371.0f, 210.0f + 34.0f);
    EXPECT_EQ(find("Baú  —  1/3"), (DrawnText{"Baú  —  1/3", 1166.0f, 148.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_EQ(find("Pedra"), (DrawnText{"Pedra", 1176.0f, 248.0f, TEXT_NORMAL, COLOUR_TEXT}));
    EXPECT_EQ(ui.hovered_chest_slot, 1);
    EXPECT_FALSE(ui.hovered_inventory_slot);
    EXPECT_FALSE(find("Abrindo…"));
    draw(382.0f, 210.0f);
    EXPECT_EQ(ui.hovered_inventory_slot, 0);
    EXPECT_FALSE(ui.hovered_chest_slot);

    // An empty chest still gets a title with 0/0, and nothing is hovered.
    state().chest_view = ChestView{8, {}};
    draw(1166.0f, 210.0f);
    EXPECT_TRUE(find("Baú  —  0/0"));
    EXPECT_FALSE(ui.hovered_chest_slot);
}

TEST_F(ContainerPanels, AKilnOpeningShowsOnlyItsName) {
    // The kiln side's content starts at x 1116.
    ui.kiln_view = 9;
    draw();
    EXPECT_EQ(find("Forno de barro"), (DrawnText{"Forno de barro", 1116.0f, 148.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_EQ(find("Abrindo…"), (DrawnText{"Abrindo…", 1116.0f, 210.0f, TEXT_NORMAL, COLOUR_DIM_TEXT}));
    EXPECT_FALSE(find("Entrada"));
    EXPECT_FALSE(find("O forno só trabalha com o lote do dono carregado.      E / Esc: fechar"));
    // A machine view for kiln 10 does not belong to this kiln, so the panel keeps showing as
    // opening.
    state().machine_view = MachineView{10, ItemSlots(1), ItemSlots(1), "", state().clock(), std::nullopt};
    draw();
    EXPECT_TRUE(find("Abrindo…")) << "another kiln's view";

    // When the piece's type is unknown, the name falls back to "Máquina".
    state().plot_pieces[5][9].type = UNKNOWN_TYPE;
    draw();
    EXPECT_TRUE(find("Máquina")) << "a kiln whose type is unknown";
}

TEST_F(ContainerPanels, AKilnWithItsRecipesStatusAndStores) {
    ui.kiln_view = 9;
    const struct {
        const char* status;
        std::uint32_t colour;
    } statuses[] = {{"Saída cheia", COLOUR_WARNING},
                    {"Saída bloqueada", COLOUR_WARNING},
                    {"Esperando: 2 Argila", COLOUR_DIM_TEXT},
                    {"", COLOUR_DIM_TEXT}};
    // A full or blocked output shows in the warning colour and any other status shows dim. An
    // empty status shows as "Parado".
    for (const auto& s : statuses) {
        state().machine_view = MachineView{
            9,           {ItemStack{2, 3, 0, 50}, std::nullopt}, {ItemStack{3, 2, 0, 60}}, s.status, state().clock(),
            std::nullopt};
        // The cursor sits at the grids' left edge but at y 0, above every slot.
        draw(1116.0f, 0.0f);
        const float x2 = 1116.0f;
        // Layout steps down from the panel top. Recipe lines start 76 px down in the small size,
        // 20.8 px each, then come 8 px and the status. After that: 49.3 px to the input heading,
        // 31.3 px to its two 34 px rows, 12 px to the output heading, and 31.3 px to the output
        // grid.
        float y = 130.0f + 76.0f;
        EXPECT_EQ(find("Tijolo: 3 Argila + 1 Pedra  »  2 Tijolo (30 s)"),
                  (DrawnText{"Tijolo: 3 Argila + 1 Pedra  »  2 Tijolo (30 s)", x2, y, TEXT_SMALL, COLOUR_DIM_TEXT}));
        EXPECT_FALSE(find("À mão: ")) << "hand recipes are not the kiln's";
        y += 20.8f;
        y += 8.0f;
        const std::string shown = *s.status ? s.status : "Parado";
        EXPECT_EQ(find(shown), (DrawnText{shown, x2, y, TEXT_NORMAL, s.colour})) << shown;
        y += 49.3f;
        EXPECT_EQ(find("Entrada")->y, y);
        y += 31.3f;
        EXPECT_EQ(find("Argila")->y, y + 4.0f);
        y += 2.0f * 34.0f + 12.0f;
        EXPECT_EQ(find("Pronto")->y, y);
        y += 31.3f;
        EXPECT_EQ(find("Tijolo")->y, y + 4.0f);
        // The kiln note sits at 920. The click help line sits 50.8 px above the panel bottom at
        // 950, which puts it at 899.2.
        EXPECT_EQ(find("O forno só trabalha com o lote do dono carregado.      E / Esc: fechar")->y, 920.0f);
        EXPECT_EQ(find("Clique numa pilha do inventário para pôr na entrada; na entrada para tirar; em Pronto para "
                       "pegar.")
                      ->y,
                  950.0f - 50.8f);
    }

    // The mouse over the second input slot and over the output slot.
    const float grid_y = 130.0f + 76.0f + 20.8f + 8.0f + 49.3f + 31.3f;
    // One row below the input grid's top is input slot 1. The output grid's top lies two rows, 12
    // px and a heading further down.
    draw(1116.0f, grid_y + 34.0f);
    EXPECT_EQ(ui.hovered_input_slot, 1);
    EXPECT_FALSE(ui.hovered_output_slot);
    draw(1116.0f, grid_y + 2.0f * 34.0f + 12.0f + 31.3f);
    EXPECT_EQ(ui.hovered_output_slot, 0);
    EXPECT_FALSE(ui.hovered_input_slot);
}

TEST_F(ContainerPanels, AKilnJobWithItsProgress) {
    ui.kiln_view = 9;
    // A job on recipe 0 with 30 s left out of 40, making 4 units at quality 60.
    state().machine_view =
        MachineView{9, ItemSlots(1), ItemSlots(1), "", state().clock(), MachineJobStatus{0, 30.0f, 40.0f, 4, 60}};
    // After 10 s, 20 s remain. The text reads 20 s, and the fill is 472 x 20 / 40 = 236.
    session.clock().advance(std::chrono::seconds(10));
    draw();
    const float y = 130.0f + 76.0f + 20.8f + 8.0f;
    EXPECT_EQ(find("Tijolo: 4 un., qualidade 60 — 20 s"),
              (DrawnText{"Tijolo: 4 un., qualidade 60 — 20 s", 1116.0f, y, TEXT_NORMAL, COLOUR_GOOD}));
    EXPECT_THAT(rects_of(COLOUR_KILN_FILL),
                ElementsAre(DrawnRect{1116.0f, y + 31.3f, 236.0f, 10.0f, COLOUR_KILN_FILL}));
    // The progress bar pushes the input heading down by 31.3 + 18 px.
    EXPECT_EQ(find("Entrada")->y, y + 31.3f + 18.0f);

    // Recipe 7 is unknown, so it shows "?". With 5 s left and 20 s gone since the view's time, the
    // remaining time clamps to 0, and a length of 0 fills the whole 472 px.
    state().machine_view->job = MachineJobStatus{7, 5.0f, 0.0f, 1, 60};
    session.clock().advance(std::chrono::seconds(10));
    draw();
    EXPECT_TRUE(find("?: 1 un., qualidade 60 — 0 s")) << "an unknown recipe, and never below 0 s";
    EXPECT_THAT(rects_of(COLOUR_KILN_FILL), ElementsAre(DrawnRect{1116.0f, y + 31.3f, 472.0f, 10.0f, COLOUR_KILN_FILL}))
        << "a job of no length is full";
}

}  // namespace
}  // namespace ilvo
