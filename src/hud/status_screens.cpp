/*
 * Draws one centred box for each session phase before the game and reports whether it did, so the
 * caller can end the frame there. The box is sized to the measured title text.
 */
#include "hud/status_screens.h"

#include <fmt/format.h>

#include "ui/palette.h"

namespace ilvo {

bool draw_status_screen(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const HudFrame& frame) {
    std::string text;
    std::uint32_t colour = COLOUR_TEXT;
    switch (state.phase) {
        // In the game nothing is drawn, and false lets draw_ui go on with the full interface.
        case SessionPhase::InGame: return false;
        case SessionPhase::Connecting: text = "Conectando ao servidor…"; break;
        case SessionPhase::LoggingIn: text = "Entrando…"; break;
        case SessionPhase::Refused:
            text = fmt::format("Login recusado: {}", state.refusal);
            colour = COLOUR_WARNING;
            break;
    }
    const float w = measure_text(atlas, TEXT_TITLE, text);
    const float cx = frame.width / 2.0f;
    const float cy = frame.height / 2.0f;
    // Pads 24 on each side of the text: text 300 wide in a 1920 frame gives a box from x = 786,
    // 348 wide.
    push_rect(batch, atlas, cx - w / 2.0f - 24.0f, cy - 80.0f, w + 48.0f, 64.0f, COLOUR_PANEL_BACKGROUND);
    push_text(batch, atlas, cx - w / 2.0f, cy - 66.0f, TEXT_TITLE, text, colour);
    return true;
}

}  // namespace ilvo
