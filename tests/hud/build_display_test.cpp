/*
 * Checks draw_build_display and its helpers against the fixed-advance font: the box for the
 * selected piece type, with its name, cost, floor and verdict; the bar of piece slots along the
 * bottom with their key labels; and the wrapping of piece names. Each test sets build-mode state
 * on the fixture and redraws into a cleared batch. It then reads the texts and solid rectangles
 * back by their words and colours. Every expected position is worked out by hand from the box
 * origin and the per-character advance.
 */
#include "hud/build_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/catalog_tables.h"
#include "../support/piece_fixture.h"
#include "hud_fixture.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Indices into the item_names set in SetUp: 0 is "Pedra" and 1 is "Tábua".
constexpr std::uint16_t PEDRA = 0;
constexpr std::uint16_t TABUA = 1;
// The key line of build mode. The frame draws it last, just after its shadow copy.
constexpr const char* BUILD_KEYS =
    "B sair   1-0 - =  /  Z X  peça   R  girar   PgUp PgDn  andar   Clique  construir   Botão direito  desmontar   T "
    " reparar";

// `n` piece types named "peça 0", "peça 1" ...
PieceTable numbered_pieces(std::size_t n) {
    std::vector<PieceDef> defs;
    for (std::size_t i = 0; i < n; ++i) {
        PieceDef def;
        def.id = fmt::format("p{}", i);
        def.name = fmt::format("peça {}", i);
        defs.push_back(std::move(def));
    }
    return pieces_of(std::move(defs));
}

class BuildDisplay : public HudTest {
protected:
    // Gives the floor a two-item cost using the two named items. It marks plot 3 as the player's
    // own, so the box counts as being on a loaded own plot, and turns build mode on.
    void SetUp() override {
        HudTest::SetUp();
        PieceTable table = one_type_per_kind();
        table.pieces[FLOOR].name = "Piso de pedra";
        table.pieces[FLOOR].cost = {{PEDRA, 5}, {TABUA, 2}};
        state().pieces = table;
        state().item_names = {"Pedra", "Tábua"};
        state().plot_owners[3] = OWN_SLOT;
        ui.build_mode = true;
    }

    // Clearing first means texts() and rects() see only this frame. The default frame_at puts the
    // mouse off the frame at (-100, -100).
    void draw_display() {
        batch.clear();
        draw_build_display(batch, atlas, state(), ui, frame_at());
    }

    // The box is 560 x 150 at (W - 584, H - 300).
    static constexpr float BOX_X = FRAME_W - 584.0f + 18.0f;
    // Texts start 18 px inside the box's left edge, at 1920 - 584 + 18 = 1354. The box top is at
    // 1080 - 300 = 780.
    static constexpr float BOX_Y = FRAME_H - 300.0f;
};

TEST_F(BuildDisplay, TheBoxWithNameCostAndVerdict) {
    // This gives seven Pedra over two stacks and two Tábua. The cost line counts what is held only
    // up to what is needed, so it reads 5/5, not 7/5.
    state().inventory[0] = ItemStack{PEDRA, 4, 0, 50};
    state().inventory[1] = ItemStack{PEDRA, 3, 0, 90};
    state().inventory[2] = ItemStack{TABUA, 2, 0, 50};
    // A valid preview of a floor piece. The piece's values 2 and 3 come out as "Andar 2" and "giro
    // 270°".
    ui.build_preview = BuildPreview{PreviewState::valid, "", PlacedPiece{0, 1.0f, FLOOR, 1, 1, 2, 3, 50}, 3};
    draw_display();
    // The rows below the title step by 27.3 px: the cost at 51, the floor and rotation at 78.3,
    // and the verdict at 105.6.
    EXPECT_EQ(texts().front(), (DrawnText{"Piso de pedra", BOX_X, BOX_Y + 12.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_EQ(find("Custo: Pedra 5/5 · Tábua 2/2"),
              (DrawnText{"Custo: Pedra 5/5 · Tábua 2/2", BOX_X, BOX_Y + 51.0f, TEXT_NORMAL, COLOUR_GOOD}));
    EXPECT_EQ(find("Andar 2   ·   giro 270°"),
              (DrawnText{"Andar 2   ·   giro 270°", BOX_X, BOX_Y + 78.3f, TEXT_NORMAL, COLOUR_DIM_TEXT}));
    EXPECT_EQ(find("Clique para construir"),
              (DrawnText{"Clique para construir", BOX_X, BOX_Y + 105.6f, TEXT_NORMAL, COLOUR_GOOD}));

    // Dropping the stack of three leaves 4 Pedra, so the cost falls short and turns to the warning
    // colour. A refused preview shows its refusal in the verdict row in place of the click prompt.
    state().inventory[1].reset();
    ui.build_preview.state = PreviewState::refused;
    ui.build_preview.refusal = "Faltam: 1 Pedra";
    draw_display();
    EXPECT_EQ(find("Custo: Pedra 4/5 · Tábua 2/2")->colour, COLOUR_WARNING);
    EXPECT_EQ(find("Faltam: 1 Pedra"),
              (DrawnText{"Faltam: 1 Pedra", BOX_X, BOX_Y + 105.6f, TEXT_NORMAL, COLOUR_WARNING}));
    EXPECT_FALSE(find("Clique para construir"));
}

// The kiln type has no cost, so "Custo: " is drawn with nothing after it.
TEST_F(BuildDisplay, WithoutAPreview) {
    ui.selected_piece = KILN;
    draw_display();
    EXPECT_EQ(find("Custo: ")->colour, COLOUR_GOOD) << "an empty cost is met";
    const std::vector<std::string> drawn = text_strings();
    EXPECT_THAT(std::vector(drawn.begin(), drawn.begin() + 2), ElementsAre("forno", "Custo: "))
        << "with a loaded own plot only the name and the cost";
    EXPECT_FALSE(find("Você não tem lote carregado"));

    // With no plot owners there is no loaded own plot. The warning then takes the third row, where
    // the floor line would be.
    state().plot_owners.clear();
    draw_display();
    EXPECT_EQ(find("Você não tem lote carregado"),
              (DrawnText{"Você não tem lote carregado", BOX_X, BOX_Y + 78.3f, TEXT_NORMAL, COLOUR_WARNING}));
}

TEST_F(BuildDisplay, TheSelectionPastTheCatalogueShowsTheLastTypeAndNoSlot) {
    // 40 is past every type in the table. The box shows the last type, and no bar slot matches, so
    // none is highlighted.
    ui.selected_piece = 40;
    draw_display();
    EXPECT_EQ(texts().front(), (DrawnText{"forno", BOX_X, BOX_Y + 12.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_THAT(rects_of(COLOUR_ROW_SELECTED), IsEmpty());
    ui.selected_piece = 2;
    draw_display();
    EXPECT_EQ(rects_of(COLOUR_ROW_SELECTED).size(), 1u);
}

TEST_F(BuildDisplay, ThePieceBar) {
    // Twelve slots at 156 px each (150 wide plus a 6 px gap) take 1872 px, centred at x 24. Slot
    // 11 is selected and drawn in the selection colour, which leaves 11 slots in the plain colour.
    state().pieces = numbered_pieces(12);
    ui.selected_piece = 11;
    draw_display();
    const float y = FRAME_H - 122.4f;
    std::vector<DrawnRect> slots = rects_of(COLOUR_PIECE_BAR_SLOT);
    ASSERT_EQ(slots.size(), 11u);
    EXPECT_EQ(slots.front(), (DrawnRect{24.0f, y, 150.0f, 72.4f, COLOUR_PIECE_BAR_SLOT})) << "(1920 - 1872) / 2";
    EXPECT_THAT(rects_of(COLOUR_ROW_SELECTED),
                ElementsAre(DrawnRect{24.0f + 156.0f * 11.0f, y, 150.0f, 72.4f, COLOUR_ROW_SELECTED}));
    // Each slot's key label sits 8 px in and 4 px down. Its name is one small line (20.8 px)
    // lower, bright for the selection and dim otherwise.
    EXPECT_EQ(find("="), (DrawnText{"=", 24.0f + 156.0f * 11.0f + 8.0f, y + 4.0f, TEXT_SMALL, COLOUR_DIM_TEXT}));
    EXPECT_EQ(find("peça 11"),
              (DrawnText{"peça 11", 24.0f + 156.0f * 11.0f + 8.0f, y + 4.0f + 20.8f, TEXT_SMALL, COLOUR_TEXT}));
    EXPECT_EQ(find("peça 10")->colour, COLOUR_DIM_TEXT);
    EXPECT_EQ(find(BUILD_KEYS), (DrawnText{BUILD_KEYS, 24.0f, FRAME_H - 34.0f, TEXT_SMALL, COLOUR_DIM_TEXT}));
    EXPECT_EQ(texts().back().text, BUILD_KEYS);
    // The key line's shadow is drawn just before it, one pixel right and one pixel down.
    EXPECT_EQ(texts()[texts().size() - 2],
              (DrawnText{BUILD_KEYS, 25.0f, FRAME_H - 33.0f, TEXT_SMALL, COLOUR_TEXT_SHADOW}));

    // Thirteen slots need 2028 px, which is wider than the frame. The bar therefore starts at the
    // 12 px margin rather than at a negative centred offset.
    state().pieces = numbered_pieces(13);
    draw_display();
    slots = rects_of(COLOUR_PIECE_BAR_SLOT);
    EXPECT_EQ(slots.front().x, 12.0f) << "(1920 - 2028) / 2 is below 12";
    // Keys 1 to 9, 0, - and = label the first twelve types. Indices 12 and 13 both get "Z/X".
    EXPECT_EQ(find("Z/X")->x, 12.0f + 156.0f * 12.0f + 8.0f);
    EXPECT_EQ(piece_key_label(0), "1");
    EXPECT_EQ(piece_key_label(9), "0");
    EXPECT_EQ(piece_key_label(10), "-");
    EXPECT_EQ(piece_key_label(13), "Z/X");
}

TEST_F(BuildDisplay, NothingWithoutPieceTypes) {
    // An empty table draws nothing at all, not even the box or the key line.
    state().pieces = PieceTable{};
    draw_display();
    EXPECT_TRUE(batch.vertices.empty());
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(BuildDisplay, NamesWrapIntoAtMostTwoLines) {
    // 136 px hold 17 characters at 8 px.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"Piso", {"Piso"}},
        {"Parede de tijolo", {"Parede de tijolo"}},  // 16 characters
        {"Parede de tijolos queimado", {"Parede de tijolos", "queimado"}},
        {"Umapalavramuitolongamesmo", {"Umapalavramuitolongamesmo"}},
        {"Longuissimo primeiro segundonome terceironome quarto",
         {"Longuissimo", "primeiro segundonome terceironome quarto"}},
        {"a  b", {"a  b"}},
        {"", {""}},
    };
    // Words go onto the first line while it stays within 17 characters, and everything after goes
    // onto the second line unbroken, however long. So "Longuissimo" (11) plus " primeiro" (20)
    // pushes "primeiro" onto the second line. A single long word is not split, double spaces
    // survive, and an empty name still yields one empty line.
    for (const auto& c : cases) EXPECT_EQ(wrap_piece_name(atlas, c.name), c.lines) << c.name;
}

}  // namespace
}  // namespace ilvo
