/*
 * Draws the chest view centred in the frame: the inventory side on the left, then at
 * CONTAINER_SIDE_OFFSET the chest side, then a help line. The chest side shows either the grid of
 * the contents or an opening notice. It writes the hovered inventory slot into ui and, when the
 * grid is drawn, the hovered chest slot as well.
 */
#include "hud/chest_panel.h"

#include <fmt/format.h>

#include "hud/inventory_panel.h"
#include "hud/slot_grid.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float VIEW_WIDTH = 1204.0f;
constexpr float CHEST_SIDE_WIDTH = 420.0f;

}  // namespace

void draw_chest_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                      const HudFrame& frame) {
    // A frame narrower than VIEW_WIDTH gives a negative x, so the view is cut on both sides.
    const float x = (frame.width - VIEW_WIDTH) / 2.0f;
    const float y = (frame.height - CONTAINER_VIEW_HEIGHT) / 2.0f;
    ui.hovered_inventory_slot = draw_inventory_side(batch, atlas, state, x, y, frame);

    const float x2 = x + CONTAINER_SIDE_OFFSET;
    push_rect(batch, atlas, x2, y, CHEST_SIDE_WIDTH, CONTAINER_VIEW_HEIGHT, COLOUR_PANEL_BACKGROUND);
    // Until the server's contents arrive for this chest, it is opening.
    if (state.chest_view && state.chest_view->piece_id == ui.chest_view) {
        const ItemSlots& contents = state.chest_view->contents;
        push_text(batch, atlas, x2 + 24.0f, y + 18.0f, TEXT_TITLE,
                  fmt::format("Baú  —  {}/{}", occupied_slots(contents), contents.size()), COLOUR_TEXT);
        ui.hovered_chest_slot = draw_slot_grid(batch, atlas, state.item_names, contents,
                                               {x2 + 24.0f, y + 80.0f, 372.0f, 1, contents.size()}, frame);
    } else {
        // When the notice is shown, hovered_chest_slot keeps its last value, since only the grid
        // branch writes it.
        push_text(batch, atlas, x2 + 24.0f, y + 18.0f, TEXT_TITLE, "Baú", COLOUR_TEXT);
        push_text(batch, atlas, x2 + 24.0f, y + 80.0f, TEXT_NORMAL, "Abrindo…", COLOUR_DIM_TEXT);
    }
    push_text(batch, atlas, x + 24.0f, y + 780.0f, TEXT_SMALL,
              "Clique numa pilha para movê-la entre o inventário e o baú      E / Tab / Esc: fechar", COLOUR_DIM_TEXT);
}

}  // namespace ilvo
