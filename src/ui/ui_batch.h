#pragma once
// The user interface of one frame as one list of textured, coloured
// triangles over the finished 3D image. Rectangles sample the atlas's solid
// block and text its glyphs. Positions are pixels of the frame, origin at the
// top-left, y down; later quads cover earlier ones.

#include "renderer/hud_vertex.h"
#include "ui/glyph_atlas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

// One push_text call as the layout made it.
struct DrawnText {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t size = 0;
    std::uint32_t colour = 0;
    bool operator==(const DrawnText&) const = default;
};

struct UiBatch {
    std::vector<HudVertex> vertices;
    // Tests of the layout switch this on to see what was written where.
    bool record_texts = false;
    std::vector<DrawnText> texts;

    // Empties the frame, keeping the storage for the next one.
    void clear() {
        vertices.clear();
        texts.clear();
    }
};

// One solid quad with corners (x, y) and (x + w, y + h).
void push_rect(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, float w, float h, std::uint32_t colour);

// One line of text with its top-left at (x, y): the pen starts at the nearest
// whole pixel to x and the baseline at the nearest to y + ascent. Each glyph
// of some width is one quad; a character without a glyph of its own draws as
// '?'. No kerning, no line breaks. Returns the pen's final distance from x.
float push_text(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, std::uint32_t size, std::string_view text,
                std::uint32_t colour);

// The text over its shadow, one pixel right and down in COLOUR_TEXT_SHADOW.
float push_shadowed_text(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, std::uint32_t size,
                         std::string_view text, std::uint32_t colour);

}  // namespace ilvo
