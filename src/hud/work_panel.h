#pragma once
// The work panel (C): every recipe made by hand, with what it yields, the
// skill it trains, the time one piece takes, and what the player has of its
// ingredients and tool.

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// Seconds for one piece at the skill's XP: seconds x (1 - efficacy / 2).
float work_seconds(float seconds, float xp);

// Sets the recipe hover output of `ui`.
void draw_work_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                     const HudFrame& frame);

}  // namespace ilvo
