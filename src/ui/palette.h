#pragma once
// The colours of the panels and the heads-up display, by role (sRGB, RGBA).

#include "renderer/hud_vertex.h"

#include <cstdint>

namespace ilvo {

constexpr std::uint32_t COLOUR_TEXT = rgba(235, 235, 230, 255);
constexpr std::uint32_t COLOUR_DIM_TEXT = rgba(190, 190, 185, 220);  // hints, secondary values, key help
constexpr std::uint32_t COLOUR_EMPTY_SLOT_DASH = rgba(120, 120, 120, 160);
constexpr std::uint32_t COLOUR_WARNING = rgba(235, 90, 80, 255);  // refusals, missing items
constexpr std::uint32_t COLOUR_GOOD = rgba(140, 220, 140, 255);   // own plot, enough items, valid placement
constexpr std::uint32_t COLOUR_PANEL_BACKGROUND = rgba(14, 14, 16, 242);
constexpr std::uint32_t COLOUR_PIECE_BAR_SLOT = rgba(14, 14, 16, 200);
constexpr std::uint32_t COLOUR_PROMPT_BOX = rgba(10, 10, 12, 200);  // prompts and progress boxes
constexpr std::uint32_t COLOUR_ZONE_LABEL_BOX = rgba(10, 10, 12, 170);
constexpr std::uint32_t COLOUR_CROSSHAIR_BACKING = rgba(0, 0, 0, 200);
constexpr std::uint32_t COLOUR_TEXT_SHADOW = rgba(0, 0, 0, 176);
constexpr std::uint32_t COLOUR_ROW = rgba(255, 255, 255, 14);  // list rows and slots
constexpr std::uint32_t COLOUR_ROW_HOVERED = rgba(255, 255, 255, 46);
constexpr std::uint32_t COLOUR_ROW_SELECTED = rgba(120, 200, 120, 70);
constexpr std::uint32_t COLOUR_PROGRESS_TRACK = rgba(255, 255, 255, 30);
constexpr std::uint32_t COLOUR_HAND_WORK_FILL = rgba(140, 200, 120, 230);
constexpr std::uint32_t COLOUR_KILN_FILL = rgba(230, 140, 60, 230);
constexpr std::uint32_t COLOUR_SKILL_FILL = rgba(120, 170, 230, 230);

}  // namespace ilvo
