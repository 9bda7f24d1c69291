#pragma once
// The one centred box shown before the player is in the game: connecting,
// logging in or refused.

#include "hud/hud_layout.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// Draws the phase's box; false (nothing drawn) in the game.
bool draw_status_screen(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const HudFrame& frame);

}  // namespace ilvo
