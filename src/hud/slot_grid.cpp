/*
 * Draws a list of item slots as a grid filled down each column, then across. Each slot's box is
 * tested against the mouse, and the index of the one under it is returned. A filled slot shows the
 * item's name on the left and its uses or quantity, with its quality, right-aligned; an empty one
 * shows a dash.
 */
#include "hud/slot_grid.h"

#include <fmt/format.h>

#include <algorithm>

#include "items/item_catalog.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float SLOT_TEXT_INSET = 10.0f;
constexpr float SLOT_TEXT_TOP = 4.0f;

void draw_stack(UiBatch& batch, const GlyphAtlas& atlas, std::span<const std::string> item_names,
                const ItemStack& stack, float x, float y, float column_width) {
    push_text(batch, atlas, x + SLOT_TEXT_INSET, y + SLOT_TEXT_TOP, TEXT_NORMAL,
              item_display_name(item_names, stack.item), COLOUR_TEXT);
    // A stack with uses shows its uses instead of its quantity.
    const std::string detail = stack.uses != 0 ? fmt::format("{} usos   Q {}", stack.uses, stack.quality)
                                               : fmt::format("x{}   Q {}", stack.qty, stack.quality);
    const float w = measure_text(atlas, TEXT_NORMAL, detail);
    // Right-aligned by measured width, inset 10 from the column's right edge.
    push_text(batch, atlas, x + column_width - SLOT_TEXT_INSET - w, y + SLOT_TEXT_TOP, TEXT_NORMAL, detail,
              COLOUR_DIM_TEXT);
}

}  // namespace

std::optional<std::uint8_t> draw_slot_grid(UiBatch& batch, const GlyphAtlas& atlas,
                                           std::span<const std::string> item_names, const ItemSlots& slots,
                                           const SlotGridLayout& layout, const HudFrame& frame) {
    std::optional<std::uint8_t> hovered;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Column-major: with 15 rows, slot 17 is column 1, row 2.
        const std::size_t column = i / layout.rows;
        const std::size_t row = i % layout.rows;
        // Every later index falls in a column at least as far along, so the loop can stop here.
        if (column >= layout.columns) break;
        const float x = layout.x0 + static_cast<float>(column) * (layout.column_width + SLOT_COLUMN_GAP);
        const float y = layout.y0 + static_cast<float>(row) * SLOT_ROW_PITCH;
        const bool under_mouse = x <= frame.mouse_x && frame.mouse_x < x + layout.column_width && y <= frame.mouse_y &&
                                 frame.mouse_y < y + SLOT_HEIGHT;
        if (under_mouse) hovered = static_cast<std::uint8_t>(i);
        push_rect(batch, atlas, x, y, layout.column_width, SLOT_HEIGHT, under_mouse ? COLOUR_ROW_HOVERED : COLOUR_ROW);
        if (slots[i]) {
            draw_stack(batch, atlas, item_names, *slots[i], x, y, layout.column_width);
        } else {
            // An empty slot still gets its box and hover test; only the content changes.
            push_text(batch, atlas, x + SLOT_TEXT_INSET, y + SLOT_TEXT_TOP, TEXT_NORMAL, "—", COLOUR_EMPTY_SLOT_DASH);
        }
    }
    return hovered;
}

std::size_t occupied_slots(const ItemSlots& slots) {
    // Counts the slots that hold a value, whatever their quantity.
    return static_cast<std::size_t>(std::ranges::count_if(slots, [](const auto& slot) { return slot.has_value(); }));
}

}  // namespace ilvo
