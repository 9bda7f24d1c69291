#pragma once
// A rasteriser whose glyphs are solid boxes of a chosen size, so the atlas
// layout can be worked out by hand.

#include "ui/font_rasteriser.h"

namespace ilvo::test {

class BoxFont final : public GlyphRasteriser {
public:
    // Every glyph w x h, filled with `fill`, left 1, bottom -2, advance px / 2.
    BoxFont(std::uint32_t w, std::uint32_t h, std::uint8_t fill = 200) : w_(w), h_(h), fill_(fill) {}

    // Fails at this character, as a rasteriser that cannot load a glyph would.
    char32_t fail_at = 0;

    float ascent(float pixel_size) const override { return pixel_size * 0.75f; }

    Result<RasterGlyph> rasterise(char32_t c, float pixel_size) override {
        if (fail_at != 0 && c == fail_at) return Error{"invalid glyph index"};
        RasterGlyph glyph;
        glyph.width = w_;
        glyph.height = h_;
        glyph.left = 1;
        glyph.bottom = -2;
        glyph.advance = pixel_size / 2.0f;
        glyph.coverage.assign(static_cast<std::size_t>(w_) * h_, fill_);
        return glyph;
    }

private:
    std::uint32_t w_;
    std::uint32_t h_;
    std::uint8_t fill_;
};

}  // namespace ilvo::test
