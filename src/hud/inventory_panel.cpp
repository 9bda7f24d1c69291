/*
 * Draws the own inventory either as the Tab panel centred in the frame or as the left side of the
 * container views at a given corner. Both put a title with the filled-slot count over a two-column
 * slot grid and return the grid's slot under the mouse.
 */
#include "hud/inventory_panel.h"

#include <fmt/format.h>

#include "hud/slot_grid.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float PANEL_WIDTH = 920.0f;
constexpr float PANEL_HEIGHT = 650.0f;
constexpr float SIDE_WIDTH = 760.0f;

}  // namespace

std::optional<std::uint8_t> draw_inventory_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state,
                                                 const HudFrame& frame) {
    // Centres the panel: a 1920 x 1080 frame gives x = 500 and y = 215.
    const float x = (frame.width - PANEL_WIDTH) / 2.0f;
    const float y = (frame.height - PANEL_HEIGHT) / 2.0f;
    push_rect(batch, atlas, x, y, PANEL_WIDTH, PANEL_HEIGHT, COLOUR_PANEL_BACKGROUND);
    push_text(batch, atlas, x + 24.0f, y + 18.0f, TEXT_TITLE,
              fmt::format("Inventário  —  {}/{} espaços", occupied_slots(state.inventory), state.inventory.size()),
              COLOUR_TEXT);
    const std::optional<std::uint8_t> hovered =
        draw_slot_grid(batch, atlas, state.item_names, state.inventory, {x + 24.0f, y + 80.0f, 428.0f, 2, 15}, frame);
    push_text(batch, atlas, x + 24.0f, y + 610.0f, TEXT_SMALL,
              "Botão direito: largar a pilha no chão      Tab / Esc: fechar", COLOUR_DIM_TEXT);
    return hovered;
}

std::optional<std::uint8_t> draw_inventory_side(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state,
                                                float x, float y, const HudFrame& frame) {
    // Shares CONTAINER_VIEW_HEIGHT with the container side so the two sides line up.
    push_rect(batch, atlas, x, y, SIDE_WIDTH, CONTAINER_VIEW_HEIGHT, COLOUR_PANEL_BACKGROUND);
    push_text(batch, atlas, x + 24.0f, y + 18.0f, TEXT_TITLE,
              fmt::format("Inventário  —  {}/{}", occupied_slots(state.inventory), state.inventory.size()),
              COLOUR_TEXT);
    // Narrower columns fit the 760-wide side: 24 + 348 + 16 + 348 = 736 pixels.
    return draw_slot_grid(batch, atlas, state.item_names, state.inventory, {x + 24.0f, y + 80.0f, 348.0f, 2, 15},
                          frame);
}

}  // namespace ilvo
