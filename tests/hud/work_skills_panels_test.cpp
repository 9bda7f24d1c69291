/*
 * Tests the work panel and the skills panel. The work panel lists hand recipes with times,
 * ingredients and tool; the skills panel shows each skill's level, efficacy, XP and progress bar.
 * Both are drawn through HudTest's draw(), which can take a mouse position, and drawing writes the
 * row under the mouse into ui.hovered_recipe or ui.hovered_skill. The free functions work_seconds,
 * level_start_xp and level_progress supply the figures both panels print, so the expected panel
 * texts follow from the numbers tested first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/catalog_tables.h"
#include "hud/skills_panel.h"
#include "hud/work_panel.h"
#include "hud_fixture.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::IsEmpty;

// Indices into the item_names that WorkPanel's SetUp assigns.
constexpr std::uint16_t PEDRA = 0;
constexpr std::uint16_t MADEIRA = 1;
constexpr std::uint16_t MACHADO = 2;
constexpr const char* WORK_FOOTER =
    "Clique: fazer 1    Shift+clique: 10    Ctrl+clique: o quanto der    Botão direito: parar    (fique parado "
    "enquanto trabalha)    C / Esc: fechar";

// The second argument is skill XP. 200 XP shows as 25% efficacy in the skills panel, and half of
// that cuts 10 s by 12.5% to 8.75 s. The 9.18 s at 100 XP implies an efficacy of about 16.4%.
TEST(WorkSeconds, ShortenedByHalfTheEfficacy) {
    EXPECT_EQ(work_seconds(10.0f, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(work_seconds(10.0f, 200.0f), 8.75f);
    EXPECT_NEAR(work_seconds(10.0f, 100.0f), 9.18f, 0.005f);
}

// The expected values fit 200 · (2^(L/10) − 1); level 5, for example, starts at 200 · (√2 − 1) ≈
// 82.84. 100 XP then lies at level 5.85, which is 0.845 of the way to level 6, and negative XP
// gives no progress.
TEST(LevelProgress, TowardsTheNextWholeLevel) {
    EXPECT_FLOAT_EQ(level_start_xp(10.0f), 200.0f);
    EXPECT_NEAR(level_start_xp(5.0f), 82.84f, 0.01f);
    EXPECT_NEAR(level_start_xp(6.0f), 103.14f, 0.01f);
    EXPECT_NEAR(level_progress(200.0f), 0.0f, 1e-5f) << "a level just begun";
    EXPECT_NEAR(level_progress(100.0f), 0.845f, 0.001f);
    EXPECT_EQ(level_progress(-50.0f), 0.0f);
}

class WorkPanel : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        state().item_names = {"Pedra", "Madeira", "Machado", "Tábua"};
        state().skills = {SkillRow{"Coleta", 0.0f}, SkillRow{"Olaria", 0.0f}, SkillRow{"Alvenaria", 0.0f},
                          SkillRow{"Carpintaria", 200.0f}};
        // Only Tijolo names a station, so two recipes are hand recipes. Carpintaria at 200 XP
        // speeds up Tábua. Tijolo's "1 Tábua" shows that the third argument is the output item, so
        // Nada's output 9, past the four names, prints as "?".
        state().recipes = recipes_of({
            at_station(recipe("Tijolo", 30.0f, 3), "forno"),
            with_tool(with_inputs(recipe("Tábua", 10.0f, 3, 4), {{MADEIRA, 2}, {PEDRA, 1}}), MACHADO,
                      SkillId::carpintaria),
            recipe("Nada", 1.0f, 9),
        });
        ui.work_open = true;
    }

    // Two hand recipes: the panel is 2 x 58 + 180 = 296 high at ((1920 - 1100) / 2, (1080 - 296) / 2).
    static constexpr float X = 410.0f;
    static constexpr float Y = 392.0f;
};

TEST_F(WorkPanel, HandRecipesWithTimesAndIngredients) {
    draw();
    EXPECT_THAT(rects_of(COLOUR_PANEL_BACKGROUND),
                ElementsAre(DrawnRect{X, Y, 1100.0f, 296.0f, COLOUR_PANEL_BACKGROUND}));
    EXPECT_EQ(find("Trabalhar"), (DrawnText{"Trabalhar", X + 24.0f, Y + 18.0f, TEXT_TITLE, COLOUR_TEXT}));
    EXPECT_FALSE(find("Tijolo  »  1 Tábua")) << "a kiln's recipe";

    // Rows start 76 px below the panel top and are 58 px apart. Name and timing sit 4 px into the
    // row, and the ingredient line sits 31.3 px into it.
    const float row = Y + 76.0f;
    EXPECT_EQ(find("Tábua  »  4 Tábua"),
              (DrawnText{"Tábua  »  4 Tábua", X + 36.0f, row + 4.0f, TEXT_NORMAL, COLOUR_DIM_TEXT}))
        << "nothing held";
    // Tábua's 10 s at 200 Carpintaria XP is 8.75 s, printed with one decimal and right-aligned 36
    // px inside the panel's right edge.
    const std::string timing = "Carpintaria · 8.8 s";
    EXPECT_EQ(find(timing), (DrawnText{timing, X + 1064.0f - width_of(timing, TEXT_NORMAL), row + 4.0f, TEXT_NORMAL,
                                       COLOUR_DIM_TEXT}));
    // Ingredients run left to right in small text, each starting 24 px after the previous one's
    // width, and stay in the warning colour while the player holds too few.
    float x = X + 36.0f;
    EXPECT_EQ(find("Madeira 0/2"), (DrawnText{"Madeira 0/2", x, row + 31.3f, TEXT_SMALL, COLOUR_WARNING}));
    x += width_of("Madeira 0/2", TEXT_SMALL) + 24.0f;
    EXPECT_EQ(find("Pedra 0/1"), (DrawnText{"Pedra 0/1", x, row + 31.3f, TEXT_SMALL, COLOUR_WARNING}));
    x += width_of("Pedra 0/1", TEXT_SMALL) + 24.0f;
    EXPECT_EQ(find("ferramenta: Machado"),
              (DrawnText{"ferramenta: Machado", x, row + 31.3f, TEXT_SMALL, COLOUR_WARNING}));

    const float next = row + 58.0f;
    EXPECT_EQ(find("Nada  »  1 ?"), (DrawnText{"Nada  »  1 ?", X + 36.0f, next + 4.0f, TEXT_NORMAL, COLOUR_TEXT}))
        << "no inputs and no tool: ready";
    EXPECT_TRUE(find("Coleta · 1.0 s"));
    EXPECT_EQ(find(WORK_FOOTER), (DrawnText{WORK_FOOTER, X + 24.0f, Y + 296.0f - 40.0f, TEXT_SMALL, COLOUR_DIM_TEXT}));
}

TEST_F(WorkPanel, HeldIngredientsAndAUsableTool) {
    // The two MADEIRA stacks together cover the need, which is shown as 2/2 rather than the 5
    // held. The first MACHADO is worn out, so the recipe stays dim until a usable one appears.
    state().inventory[0] = ItemStack{MADEIRA, 1, 0, 50};
    state().inventory[1] = ItemStack{MADEIRA, 4, 0, 50};
    state().inventory[2] = ItemStack{PEDRA, 1, 0, 50};
    state().inventory[3] = ItemStack{MACHADO, 1, 0, 50};  // worn out
    draw();
    EXPECT_EQ(find("Madeira 2/2")->colour, COLOUR_GOOD);
    EXPECT_EQ(find("Pedra 1/1")->colour, COLOUR_GOOD);
    EXPECT_EQ(find("ferramenta: Machado")->colour, COLOUR_WARNING);
    EXPECT_EQ(find("Tábua  »  4 Tábua")->colour, COLOUR_DIM_TEXT);
    state().inventory[4] = ItemStack{MACHADO, 1, 3, 50};
    draw();
    EXPECT_EQ(find("ferramenta: Machado")->colour, COLOUR_GOOD);
    EXPECT_EQ(find("Tábua  »  4 Tábua")->colour, COLOUR_TEXT);
}

TEST_F(WorkPanel, TheRowUnderTheMouseAndTheRowAtWork) {
    // A row's hit area runs from X + 24 up to, but not including, X + 1076, and covers the first
    // 52 px of the 58 px pitch; the remaining 6 px are a gap.
    const float row = Y + 76.0f;
    draw(X + 24.0f, row + 58.0f);
    EXPECT_EQ(ui.hovered_recipe, 2) << "the catalogue's index of the second hand recipe";
    EXPECT_EQ(rects_of(COLOUR_ROW_HOVERED).size(), 1u);
    draw(X + 1076.0f, row);
    EXPECT_FALSE(ui.hovered_recipe) << "the row's right edge";
    draw(X + 24.0f, row + 52.0f);
    EXPECT_FALSE(ui.hovered_recipe) << "the gap between rows";

    // Recipe 1, Tábua, is in progress, so its row takes the selected colour. That colour replaces
    // the hover colour even while the mouse is over the row.
    state().work_status = WorkStatus{state().clock(), CraftJobStatus{1, 1.0f, 8.75f, 2}};
    draw(X + 30.0f, row + 10.0f);
    EXPECT_EQ(ui.hovered_recipe, 1) << "still reported";
    EXPECT_THAT(rects_of(COLOUR_ROW_SELECTED),
                ElementsAre(DrawnRect{X + 24.0f, row, 1052.0f, 52.0f, COLOUR_ROW_SELECTED}));
    EXPECT_THAT(rects_of(COLOUR_ROW_HOVERED), IsEmpty()) << "the active colour stays under the mouse";
}

TEST_F(WorkPanel, WithoutHandRecipesOnlyTitleAndFooter) {
    // With only a station recipe, the panel shrinks to its 180 px base height and stays vertically
    // centred in FRAME_H.
    state().recipes = recipes_of({at_station(recipe("Tijolo", 1.0f, 3), "forno")});
    draw();
    EXPECT_THAT(rects_of(COLOUR_PANEL_BACKGROUND),
                ElementsAre(DrawnRect{X, (FRAME_H - 180.0f) / 2.0f, 1100.0f, 180.0f, COLOUR_PANEL_BACKGROUND}));
    EXPECT_THAT(rects_of(COLOUR_ROW), IsEmpty());
    EXPECT_TRUE(find("Trabalhar"));
    EXPECT_TRUE(find(WORK_FOOTER));
}

TEST_F(WorkPanel, UnknownSkillAndItemsReadAsQuestionMarks) {
    // Without a skill row, the recipe's skill reads "?" and the time stays at the full 10.0 s.
    state().skills.clear();
    draw();
    EXPECT_TRUE(find("? · 10.0 s")) << "no efficacy without the skill's row";
    state().item_names.clear();
    draw();
    EXPECT_TRUE(find("? 0/2"));
    EXPECT_TRUE(find("ferramenta: ?"));
}

class SkillsPanel : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The rows cover an exact level 10 at 200 XP, a fractional level at 100 XP, and negative
        // XP.
        state().skills = {SkillRow{"Coleta", 200.0f}, SkillRow{"Olaria", 100.0f}, SkillRow{"Alvenaria", -5.0f},
                          SkillRow{"Carpintaria", 0.0f}};
        ui.skills_open = true;
    }

    // Four rows: 4 x 64 + 260 = 516 high at ((1920 - 900) / 2, (1080 - 516) / 2).
    static constexpr float X = 510.0f;
    static constexpr float Y = 282.0f;
};

TEST_F(SkillsPanel, LevelsEfficacyXpAndProgress) {
    draw();
    EXPECT_EQ(find("Habilidades"), (DrawnText{"Habilidades", X + 24.0f, Y + 18.0f, TEXT_TITLE, COLOUR_TEXT}));
    const struct {
        std::size_t row;
        const char* name;
        const char* figures;
        float fill;
    } rows[] = {
        {0, "Coleta", "nível 10.0   ·   25% de eficácia   ·   200 XP", 0.0f},
        {1, "Olaria", "nível 5.8   ·   16% de eficácia   ·   100 XP", 0.845f},
        {2, "Alvenaria", "nível 0.0   ·   0% de eficácia   ·   -5 XP", 0.0f},
    };
    // One fill rect is drawn per skill row, four in all, although the table below checks only the
    // first three.
    const std::vector<DrawnRect> fills = rects_of(COLOUR_SKILL_FILL);
    ASSERT_EQ(fills.size(), 4u);
    for (const auto& r : rows) {
        const float row_y = Y + 76.0f + 64.0f * static_cast<float>(r.row);
        EXPECT_EQ(find(r.name), (DrawnText{r.name, X + 36.0f, row_y + 4.0f, TEXT_NORMAL, COLOUR_TEXT}));
        EXPECT_EQ(find(r.figures), (DrawnText{r.figures, X + 864.0f - width_of(r.figures, TEXT_NORMAL), row_y + 4.0f,
                                              TEXT_NORMAL, COLOUR_DIM_TEXT}));
        EXPECT_EQ(fills[r.row].y, row_y + 37.3f) << r.name;
        // The full bar width is 828 px. Olaria's 0.845 progress gives about 700 px, and Coleta,
        // exactly at level 10, gets an empty bar.
        EXPECT_NEAR(fills[r.row].w, 828.0f * r.fill, 1.0f) << r.name;
    }
    // The help lines, measured up from the panel's bottom edge.
    const float b = Y + 516.0f;
    const struct {
        const char* text;
        float above;
    } help[] = {
        {"Praticar treina: extrair, trabalhar, queimar no forno e construir dão XP. Cada nível custa mais que o "
         "anterior, sem teto.",
         123.2f},
        {"Clique numa habilidade para treiná-la enquanto estiver offline (até 8 h por ausência).", 102.4f},
        {"Sem uso por 3 dias, uma habilidade começa a ser esquecida devagar (nunca abaixo da metade do máximo).",
         81.6f},
        {"Mestres ensinam: olhe para alguém e aperte G para oferecer uma aula; quem recebe aperta Y.", 60.8f},
        {"K / Esc: fechar", 30.0f},
    };
    for (const auto& line : help) {
        EXPECT_EQ(find(line.text), (DrawnText{line.text, X + 24.0f, b - line.above, TEXT_SMALL, COLOUR_DIM_TEXT}))
            << line.text;
    }
}

TEST_F(SkillsPanel, TheTrainingChoiceAndTheRowUnderTheMouse) {
    // The training choice appends a marker to the row's name and draws that row in the selected
    // colour.
    state().training = SkillId::alvenaria;
    const float row2 = Y + 76.0f + 128.0f;
    // Skill rows are 58 px tall on a 64 px pitch, so row2 + 57 still lies inside row 2. X + 876 is
    // just past the 852 px row, while X + 875 is inside it.
    draw(X + 24.0f, row2 + 57.0f);
    EXPECT_TRUE(find("Alvenaria   ·   treinando offline"));
    EXPECT_EQ(ui.hovered_skill, 2);
    EXPECT_THAT(rects_of(COLOUR_ROW_SELECTED),
                ElementsAre(DrawnRect{X + 24.0f, row2, 852.0f, 58.0f, COLOUR_ROW_SELECTED}));
    draw(X + 876.0f, row2);
    EXPECT_FALSE(ui.hovered_skill);
    draw(X + 875.0f, Y + 76.0f);
    EXPECT_EQ(ui.hovered_skill, 0);
    // Hovering row 0, which is not being trained, draws exactly one hover rect.
    EXPECT_EQ(rects_of(COLOUR_ROW_HOVERED).size(), 1u);
}

}  // namespace
}  // namespace ilvo
