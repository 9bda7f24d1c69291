#pragma once
// A grid of item slots, filled column by column, which also finds the slot
// under the mouse. Every item panel draws its slots with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hud/hud_layout.h"
#include "items/item_stack.h"
#include "ui/ui_batch.h"

namespace ilvo {

constexpr float SLOT_HEIGHT = 30.0f;
constexpr float SLOT_ROW_PITCH = 34.0f;
constexpr float SLOT_COLUMN_GAP = 16.0f;

struct SlotGridLayout {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float column_width = 0.0f;
    std::size_t columns = 1;
    std::size_t rows = 1;
};

// Slots past columns x rows are not drawn; a list with slots needs at least
// one row. The lists a panel shows hold at most 255 slots (their count
// travels as one byte), so an index fits a byte.
std::optional<std::uint8_t> draw_slot_grid(UiBatch& batch, const GlyphAtlas& atlas,
                                           std::span<const std::string> item_names, const ItemSlots& slots,
                                           const SlotGridLayout& layout, const HudFrame& frame);

// The number of slots that hold a stack.
std::size_t occupied_slots(const ItemSlots& slots);

}  // namespace ilvo
