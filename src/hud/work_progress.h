#pragma once
// The box above the bottom of the frame that shows the hand work in
// progress: the recipe, the units left and the current unit's progress.

#include "hud/hud_layout.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// Only while a hand-work status names a recipe of the catalogue.
void draw_work_progress(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const HudFrame& frame);

}  // namespace ilvo
