#pragma once
// The one font atlas of the user interface: a single-channel 1024 x 1024
// texture holding the UI font at three pixel sizes and a small solid block
// for plain rectangles, so the whole interface draws with one texture. Built
// once at start-up, read-only afterwards.

#include "common/result.h"
#include "ui/font_rasteriser.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvo {

constexpr std::uint32_t ATLAS_SIZE = 1024;

// Size indices: 0 for hints and help lines, 1 for ordinary text, 2 for
// titles. Any index above 2 is taken as 2.
constexpr std::uint32_t TEXT_SMALL = 0;
constexpr std::uint32_t TEXT_NORMAL = 1;
constexpr std::uint32_t TEXT_TITLE = 2;
constexpr std::array<float, 3> TEXT_PIXEL_SIZES{16.0f, 21.0f, 30.0f};

struct GlyphInfo {
    float u_min = 0.0f;  // the glyph's rectangle in the atlas as texture coordinates
    float v_min = 0.0f;
    float u_max = 0.0f;
    float v_max = 0.0f;
    float w = 0.0f;  // bitmap size in pixels
    float h = 0.0f;
    float x_offset = 0.0f;  // bitmap's left edge relative to the pen
    float y_offset = 0.0f;  // bitmap's top edge relative to the baseline, y down
    float advance = 0.0f;   // pixels, may be fractional
    bool operator==(const GlyphInfo&) const = default;
};

struct GlyphKey {
    char32_t code_point = 0;
    std::uint32_t size = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const {
        return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(key.code_point) << 2 | key.size);
    }
};

struct GlyphAtlas {
    std::vector<std::uint8_t> pixels;  // coverage, row-major, stride `width`
    std::unordered_map<GlyphKey, GlyphInfo, GlyphKeyHash> glyphs;
    std::array<float, 2> white_uv{2.0f / ATLAS_SIZE, 2.0f / ATLAS_SIZE};  // centre of the solid block
    std::uint32_t width = ATLAS_SIZE;
    std::uint32_t height = ATLAS_SIZE;
    std::array<float, 3> ascent{};  // top of a line to its baseline, per size index
};

// Printable ASCII, the Latin-1 supplement from U+00A0, then bullet, ellipsis,
// em dash and right single quotation mark: 195 code points in packing order.
std::span<const char32_t> atlas_glyph_set();

// Every code point of the set at every size, each placed on the shelves in
// order (the sizes share the shelves), with the solid block at (0..3, 0..3).
// "glyph atlas too small" when they do not fit.
Result<GlyphAtlas> pack_glyph_atlas(GlyphRasteriser& font);

// The atlas of the TrueType file at `font_path`.
Result<GlyphAtlas> build_glyph_atlas(const std::string& font_path);

// The glyph of `c` at the size, else that of '?', else none.
const GlyphInfo* find_glyph(const GlyphAtlas& atlas, char32_t c, std::uint32_t size);

// How far push_text moves the pen for this text, before snapping its start to
// a whole pixel. Ill-formed UTF-8 counts as U+FFFD, so as '?'.
float measure_text(const GlyphAtlas& atlas, std::uint32_t size, std::string_view text);

}  // namespace ilvo
