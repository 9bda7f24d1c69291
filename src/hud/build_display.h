#pragma once
// What build mode shows in place of the key-help line: a box about the
// selected piece type and where it would go, the bar of all piece types
// with their keys, and the build keys.

#include <string>
#include <string_view>
#include <vector>

#include "hud/hud_layout.h"
#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// A piece type's name in at most two lines for its slot of the bar; the
// second line takes every remaining word however wide.
std::vector<std::string> wrap_piece_name(const GlyphAtlas& atlas, std::string_view name);

// The key that selects piece type i: "1" to "=" for the first twelve, "Z/X" after.
std::string piece_key_label(std::size_t i);

// Nothing without piece types.
void draw_build_display(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const UiState& ui,
                        const HudFrame& frame);

}  // namespace ilvo
