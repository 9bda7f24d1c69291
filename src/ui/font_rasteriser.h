#pragma once
// What the glyph atlas needs from a TrueType rasteriser: per character and
// pixel size a coverage bitmap with its metrics, and the line's ascent.

#include "common/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ilvo {

struct RasterGlyph {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t left = 0;               // bitmap's left edge relative to the pen
    std::int32_t bottom = 0;             // bitmap's bottom edge relative to the baseline, positive up
    float advance = 0.0f;                // pixels, may be fractional
    std::vector<std::uint8_t> coverage;  // width x height, row-major, 255 = full
};

class GlyphRasteriser {
public:
    virtual ~GlyphRasteriser() = default;

    // Pixels from the top of a line to its baseline at this em size.
    virtual float ascent(float pixel_size) const = 0;

    // A character the font lacks gives the font's missing-glyph shape.
    virtual Result<RasterGlyph> rasterise(char32_t c, float pixel_size) = 0;
};

// The first font of a TrueType file. An unreadable file gives "{path}: {system
// error}", data the rasteriser cannot parse its own error text.
Result<std::unique_ptr<GlyphRasteriser>> open_truetype_font(const std::string& path);

}  // namespace ilvo
