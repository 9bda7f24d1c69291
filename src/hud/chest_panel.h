#pragma once
// The chest view: the own inventory beside the open chest's slots.

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// Sets the inventory and chest hover outputs of `ui`.
void draw_chest_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                      const HudFrame& frame);

}  // namespace ilvo
