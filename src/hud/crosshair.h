#pragma once
// The crosshair at the centre of the frame and, under it, the prompt for
// what it points at.

#include <optional>
#include <string>

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// None when nothing is targeted or the target is no longer known.
std::optional<std::string> look_prompt(const UiState& ui, const ClientState& state);

void draw_crosshair(UiBatch& batch, const GlyphAtlas& atlas, const UiState& ui, const ClientState& state,
                    const HudFrame& frame);

}  // namespace ilvo
