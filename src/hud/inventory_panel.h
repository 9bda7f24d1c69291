#pragma once
// The inventory panel (Tab): the 30 slots of the own inventory in two columns.

#include <optional>

#include "hud/hud_layout.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

// The inventory slot under the mouse, or none.
std::optional<std::uint8_t> draw_inventory_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state,
                                                 const HudFrame& frame);

// The inventory side of the chest and kiln views, the panel's left edge at x
// and its top at y; returns the inventory slot under the mouse.
std::optional<std::uint8_t> draw_inventory_side(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state,
                                                float x, float y, const HudFrame& frame);

// Where the container views stand: both sides 820 high, the container side
// 24 px right of the 760 px inventory side.
constexpr float CONTAINER_VIEW_HEIGHT = 820.0f;
constexpr float CONTAINER_SIDE_OFFSET = 784.0f;

}  // namespace ilvo
