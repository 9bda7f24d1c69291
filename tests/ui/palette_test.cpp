// The panels' and heads-up display's colours by role, spelled out as the
// game's look is defined (RGBA, 0-255), so a slip in a constant shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/palette.h"

namespace ilvo {
namespace {

TEST(Palette, EachRoleHasItsColour) {
    const struct {
        const char* role;
        std::uint32_t colour;
        std::uint8_t r, g, b, a;
    } roles[] = {
        {"text", COLOUR_TEXT, 235, 235, 230, 255},
        {"dim text", COLOUR_DIM_TEXT, 190, 190, 185, 220},
        {"empty-slot dash", COLOUR_EMPTY_SLOT_DASH, 120, 120, 120, 160},
        {"warning", COLOUR_WARNING, 235, 90, 80, 255},
        {"good", COLOUR_GOOD, 140, 220, 140, 255},
        {"panel background", COLOUR_PANEL_BACKGROUND, 14, 14, 16, 242},
        {"piece-bar slot", COLOUR_PIECE_BAR_SLOT, 14, 14, 16, 200},
        {"prompt and progress box", COLOUR_PROMPT_BOX, 10, 10, 12, 200},
        {"zone-label box", COLOUR_ZONE_LABEL_BOX, 10, 10, 12, 170},
        {"crosshair backing", COLOUR_CROSSHAIR_BACKING, 0, 0, 0, 200},
        {"text shadow", COLOUR_TEXT_SHADOW, 0, 0, 0, 176},
        {"list row or slot", COLOUR_ROW, 255, 255, 255, 14},
        {"row or slot under the mouse", COLOUR_ROW_HOVERED, 255, 255, 255, 46},
        {"selected or active row", COLOUR_ROW_SELECTED, 120, 200, 120, 70},
        {"progress-bar track", COLOUR_PROGRESS_TRACK, 255, 255, 255, 30},
        {"hand-work progress fill", COLOUR_HAND_WORK_FILL, 140, 200, 120, 230},
        {"kiln progress fill", COLOUR_KILN_FILL, 230, 140, 60, 230},
        {"skill progress fill", COLOUR_SKILL_FILL, 120, 170, 230, 230},
    };
    for (const auto& c : roles) {
        // The vertex carries the colour as the bytes R, G, B, A.
        const auto byte = [&](int i) { return static_cast<unsigned>(c.colour >> (8 * i) & 0xFFu); };
        EXPECT_EQ(byte(0), c.r) << c.role << " red";
        EXPECT_EQ(byte(1), c.g) << c.role << " green";
        EXPECT_EQ(byte(2), c.b) << c.role << " blue";
        EXPECT_EQ(byte(3), c.a) << c.role << " alpha";
    }
}

}  // namespace
}  // namespace ilvo
