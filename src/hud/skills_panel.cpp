/*
 * Draws the skills panel: one row per skill, stacked 64 apart, with the skill's name, level,
 * efficacy, XP and a bar of progress to the next whole level, then fixed help lines at the panel's
 * foot. Each row tests the mouse itself and writes its index into the UiState hover. The skill in
 * offline training is highlighted ahead of hover. level_progress turns XP into the share of the
 * current level through level_start_xp, so each level costs more than the one before.
 */
#include "hud/skills_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "skills/offline_training.h"
#include "skills/skill_set.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float PANEL_WIDTH = 900.0f;
constexpr float ROW_PITCH = 64.0f;
constexpr float ROW_WIDTH = 852.0f;
constexpr float ROW_HEIGHT = 58.0f;
constexpr float BAR_WIDTH = 828.0f;

void draw_skill_row(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui, std::size_t i,
                    float x, float row_y, const HudFrame& frame) {
    const SkillRow& row = state.skills[i];
    // Half-open box. The row is 58 high on a pitch of 64, so the 6-pixel gap between rows belongs
    // to none.
    const bool under_mouse = x + 24.0f <= frame.mouse_x && frame.mouse_x < x + 24.0f + ROW_WIDTH &&
                             row_y <= frame.mouse_y && frame.mouse_y < row_y + ROW_HEIGHT;
    if (under_mouse) ui.hovered_skill = static_cast<std::uint8_t>(i);
    const bool training = state.training && static_cast<std::size_t>(*state.training) == i;
    // Training takes priority over hover for the row's colour.
    const std::uint32_t row_colour = training ? COLOUR_ROW_SELECTED : under_mouse ? COLOUR_ROW_HOVERED : COLOUR_ROW;
    push_rect(batch, atlas, x + 24.0f, row_y, ROW_WIDTH, ROW_HEIGHT, row_colour);

    push_text(batch, atlas, x + 36.0f, row_y + 4.0f, TEXT_NORMAL,
              training ? fmt::format("{}   ·   treinando offline", row.name) : row.name, COLOUR_TEXT);
    const float level = skill_level(row.xp);
    const std::string figures = fmt::format("nível {:.1f}   ·   {:.0f}% de eficácia   ·   {:.0f} XP", level,
                                            100.0f * skill_efficacy(level), row.xp);
    const float w = measure_text(atlas, TEXT_NORMAL, figures);
    // Measured first so the figures end at x + 864, 12 pixels inside the row's right edge at x +
    // 24 + 852.
    push_text(batch, atlas, x + 864.0f - w, row_y + 4.0f, TEXT_NORMAL, figures, COLOUR_DIM_TEXT);

    push_rect(batch, atlas, x + 36.0f, row_y + 37.3f, BAR_WIDTH, 8.0f, COLOUR_PROGRESS_TRACK);
    push_rect(batch, atlas, x + 36.0f, row_y + 37.3f, BAR_WIDTH * level_progress(row.xp), 8.0f, COLOUR_SKILL_FILL);
}

}  // namespace

// Level 0 starts at 0 XP, level 10 at (2 − 1) x 200 = 200, and level 20 at 600.
float level_start_xp(float level) { return (std::exp2(level / 10.0f) - 1.0f) * 200.0f; }

// If skill_level puts 214 XP in level 10, start is 200 and level 11 begins near 228.7, so the bar
// is about (214 − 200) / 28.7 ≈ 0.49 full.
float level_progress(float xp) {
    const float whole = std::floor(skill_level(xp));
    const float start = level_start_xp(whole);
    // The 0.001 floor keeps the division finite should the two starts coincide.
    const float span = std::max(level_start_xp(whole + 1.0f) - start, 0.001f);
    return std::clamp((xp - start) / span, 0.0f, 1.0f);
}

void draw_skills_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                       const HudFrame& frame) {
    // The panel grows with the skill count: four skills give 64 x 4 + 260 = 516. The 260 holds the
    // title and the five help lines.
    const float h = ROW_PITCH * static_cast<float>(state.skills.size()) + 260.0f;
    const float x = (frame.width - PANEL_WIDTH) / 2.0f;
    const float y = (frame.height - h) / 2.0f;
    push_rect(batch, atlas, x, y, PANEL_WIDTH, h, COLOUR_PANEL_BACKGROUND);
    push_text(batch, atlas, x + 24.0f, y + 18.0f, TEXT_TITLE, "Habilidades", COLOUR_TEXT);
    for (std::size_t i = 0; i < state.skills.size(); ++i) {
        draw_skill_row(batch, atlas, state, ui, i, x, y + 76.0f + ROW_PITCH * static_cast<float>(i), frame);
    }
    const float b = y + h;
    // Places each help line by its distance above the panel's bottom edge, so they stay put
    // however many rows there are.
    const auto help = [&](float above, const std::string& text) {
        push_text(batch, atlas, x + 24.0f, b - above, TEXT_SMALL, text, COLOUR_DIM_TEXT);
    };
    help(123.2f,
         "Praticar treina: extrair, trabalhar, queimar no forno e construir dão XP. Cada nível custa mais que o "
         "anterior, sem teto.");
    help(102.4f, fmt::format("Clique numa habilidade para treiná-la enquanto estiver offline (até {} h por ausência).",
                             OFFLINE_TRAINING_MAX_HOURS));
    help(81.6f,
         "Sem uso por 3 dias, uma habilidade começa a ser esquecida devagar (nunca abaixo da metade do máximo).");
    help(60.8f, "Mestres ensinam: olhe para alguém e aperte G para oferecer uma aula; quem recebe aperta Y.");
    help(30.0f, "K / Esc: fechar");
}

}  // namespace ilvo
