#pragma once
// The skills panel (K): each skill's level, efficacy, XP and progress to the
// next level, the offline-training choice, and the rules of practice.

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// The XP at which level l begins: (2^(l/10) - 1) x 200.
float level_start_xp(float level);

// The share of the way from the current whole level to the next, 0 to 1.
float level_progress(float xp);

// Sets the skill hover output of `ui`.
void draw_skills_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                       const HudFrame& frame);

}  // namespace ilvo
