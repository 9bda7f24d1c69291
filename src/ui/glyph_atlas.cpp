/*
 * Packs the glyph set at the three text sizes into one coverage texture and answers lookups on it.
 * pack_glyph_atlas paints the solid block, then rasterises each code point at each size in order.
 * Each bitmap is copied to the spot the shelf packer gives, and its texture rectangle and metrics
 * are recorded under (code point, size index). find_glyph and measure_text only read the finished
 * atlas.
 */
#include "ui/glyph_atlas.h"

#include "common/utf8_text.h"
#include "ui/shelf_packer.h"

#include <algorithm>
#include <cstring>

namespace ilvo {
namespace {

// The block fills (0..3, 0..3). With the packer's 2-pixel gap, the first shelf starts at x 6 and
// is at least 6 tall, so no glyph touches the block.
constexpr std::uint32_t SOLID_BLOCK = 4;  // edge of the solid block at the origin
constexpr std::uint32_t FIRST_SHELF_X = 6;
constexpr std::uint32_t FIRST_SHELF_HEIGHT = 6;

constexpr std::array<char32_t, 195> make_glyph_set() {
    std::array<char32_t, 195> set{};
    std::size_t i = 0;
    // 95 printable ASCII, 96 from U+00A0 to U+00FF and 4 punctuation marks: exactly 195, the
    // array's size.
    for (char32_t c = 0x20; c <= 0x7E; ++c) set[i++] = c;
    for (char32_t c = 0xA0; c <= 0xFF; ++c) set[i++] = c;
    for (const char32_t c : {U'\u2022', U'\u2026', U'\u2014', U'\u2019'}) set[i++] = c;
    return set;
}

constexpr std::array<char32_t, 195> GLYPH_SET = make_glyph_set();

std::uint32_t clamp_size(std::uint32_t size) { return std::min(size, TEXT_TITLE); }

// Writes `glyph.height` rows of `glyph.width` bytes at the spot, each row one atlas stride (1024
// bytes) further on.
void copy_bitmap(std::vector<std::uint8_t>& pixels, const RasterGlyph& glyph, AtlasSpot spot) {
    for (std::uint32_t row = 0; row < glyph.height; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(spot.y + row) * ATLAS_SIZE + spot.x,
                    glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width, glyph.width);
    }
}

// UVs divide pixel positions by 1024, so a 10-pixel-wide glyph at x 100 spans u 0.0977 to 0.1074.
// y_offset flips to y down and measures to the top edge: a bottom of -3 and a height of 12 give
// -9.
GlyphInfo glyph_info(const RasterGlyph& glyph, AtlasSpot spot) {
    constexpr float size = ATLAS_SIZE;
    const auto w = static_cast<float>(glyph.width);
    const auto h = static_cast<float>(glyph.height);
    const auto x = static_cast<float>(spot.x);
    const auto y = static_cast<float>(spot.y);
    return GlyphInfo{
        .u_min = x / size,
        .v_min = y / size,
        .u_max = (x + w) / size,
        .v_max = (y + h) / size,
        .w = w,
        .h = h,
        .x_offset = static_cast<float>(glyph.left),
        .y_offset = -static_cast<float>(glyph.bottom + static_cast<std::int64_t>(glyph.height)),
        .advance = glyph.advance,
    };
}

}  // namespace

std::span<const char32_t> atlas_glyph_set() { return GLYPH_SET; }

Result<GlyphAtlas> pack_glyph_atlas(GlyphRasteriser& font) {
    GlyphAtlas atlas;
    atlas.pixels.assign(static_cast<std::size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    for (std::uint32_t y = 0; y < SOLID_BLOCK; ++y) {
        std::fill_n(atlas.pixels.begin() + static_cast<std::ptrdiff_t>(y) * ATLAS_SIZE, SOLID_BLOCK, 255);
    }
    ShelfPacker packer(ATLAS_SIZE, FIRST_SHELF_X, 0, FIRST_SHELF_HEIGHT);
    for (std::uint32_t size = 0; size < TEXT_PIXEL_SIZES.size(); ++size) {
        const float pixel_size = TEXT_PIXEL_SIZES[size];
        atlas.ascent[size] = font.ascent(pixel_size);
        for (const char32_t c : GLYPH_SET) {
            Result<RasterGlyph> glyph = font.rasterise(c, pixel_size);
            if (!glyph) return std::move(glyph).take_error();
            const std::optional<AtlasSpot> spot = packer.place(glyph->width, glyph->height);
            if (!spot) return Error{"glyph atlas too small"};
            copy_bitmap(atlas.pixels, *glyph, *spot);
            // Keys are (code point, size index), so the same character is stored once per size.
            atlas.glyphs.insert_or_assign(GlyphKey{c, size}, glyph_info(*glyph, *spot));
        }
    }
    return atlas;
}

Result<GlyphAtlas> build_glyph_atlas(const std::string& font_path) {
    Result<std::unique_ptr<GlyphRasteriser>> font = open_truetype_font(font_path);
    if (!font) return std::move(font).take_error();
    return pack_glyph_atlas(**font);
}

const GlyphInfo* find_glyph(const GlyphAtlas& atlas, char32_t c, std::uint32_t size) {
    const std::uint32_t s = clamp_size(size);
    auto found = atlas.glyphs.find(GlyphKey{c, s});
    if (found != atlas.glyphs.end()) return &found->second;
    // Any code point not in the atlas draws as '?' at the same size.
    found = atlas.glyphs.find(GlyphKey{U'?', s});
    if (found != atlas.glyphs.end()) return &found->second;
    return nullptr;
}

float measure_text(const GlyphAtlas& atlas, std::uint32_t size, std::string_view text) {
    float width = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        // A character with no glyph and no '?' adds nothing to the width.
        const GlyphInfo* glyph = find_glyph(atlas, next_code_point_lossy(text, pos), size);
        if (glyph != nullptr) width += glyph->advance;
    }
    return width;
}

}  // namespace ilvo
