#pragma once
// The kiln view: the own inventory beside the kiln's recipes, its job or
// status, and its input and output stores.

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// Sets the inventory, input and output hover outputs of `ui`.
void draw_kiln_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                     const HudFrame& frame);

// "{count} {name}" for each input, joined by " + ".
std::string recipe_inputs_text(const RecipeDef& recipe, std::span<const std::string> item_names);

}  // namespace ilvo
