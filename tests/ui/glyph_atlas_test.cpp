/*
 * Checks the glyph atlas builder and its readers. Packing runs on BoxFont, whose boxes of one
 * fixed size let every position be worked out by hand: a 4 x 4 solid block at the origin, then
 * each glyph of the 195-character set at three sizes, placed left to right on shelves with a
 * 2-pixel gap in a 1024 x 1024 texture. Lookup and measuring run on the hand-made small_atlas,
 * where the fallback to the question mark and the clamp of sizes above 2 show directly.
 */
#include "ui/glyph_atlas.h"

#include "atlas_fixture.h"
#include "fake_font.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ilvo {
namespace {

// Pixels are stored row by row, one byte each, so (x, y) is at y * width + x.
std::uint8_t pixel(const GlyphAtlas& atlas, std::uint32_t x, std::uint32_t y) {
    return atlas.pixels[static_cast<std::size_t>(y) * atlas.width + x];
}

// The glyph's rectangle in atlas pixels.
struct PixelRect {
    std::uint32_t x0, y0, x1, y1;
};
// The UVs are whole multiples of 1/1024, which a float holds exactly, so multiplying back and
// truncating gives the exact pixel edges.
PixelRect pixel_rect(const GlyphInfo& glyph) {
    return {static_cast<std::uint32_t>(glyph.u_min * ATLAS_SIZE), static_cast<std::uint32_t>(glyph.v_min * ATLAS_SIZE),
            static_cast<std::uint32_t>(glyph.u_max * ATLAS_SIZE), static_cast<std::uint32_t>(glyph.v_max * ATLAS_SIZE)};
}

Result<GlyphAtlas> pack(std::uint32_t w, std::uint32_t h) {
    test::BoxFont font(w, h);
    return pack_glyph_atlas(font);
}

TEST(GlyphSet, PrintableAsciiLatin1AndFourMarks) {
    const std::span<const char32_t> set = atlas_glyph_set();
    // 195 is the 95 printable ASCII characters from space to tilde, the 96 from U+00A0 to U+00FF
    // and four marks; DEL at U+007F is left out.
    ASSERT_EQ(set.size(), 195u);
    EXPECT_EQ(set[0], U' ');
    EXPECT_EQ(set[94], U'~');
    EXPECT_EQ(set[95], U'\u00A0');
    EXPECT_EQ(set[190], U'\u00FF');
    EXPECT_EQ((std::vector<char32_t>(set.begin() + 191, set.end())),
              (std::vector<char32_t>{U'\u2022', U'\u2026', U'\u2014', U'\u2019'}));
    const std::set<char32_t> unique(set.begin(), set.end());
    EXPECT_EQ(unique.size(), set.size());
    EXPECT_FALSE(unique.contains(U'\u007F'));
}

TEST(GlyphAtlasPacking, SolidBlockThenTheFirstGlyphAfterAGap) {
    const Result<GlyphAtlas> atlas = pack(5, 7);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    EXPECT_EQ(atlas->pixels.size(), 1024u * 1024u);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(*atlas, x, y), 255) << x << "," << y;
        EXPECT_EQ(pixel(*atlas, 4, y), 0) << y;
        EXPECT_EQ(pixel(*atlas, 5, y), 0) << y;
    }
    // The white UV is 2/1024 on both axes, the middle of the 4 x 4 block, so sampling there reads
    // full coverage.
    EXPECT_EQ(atlas->white_uv, (std::array<float, 2>{0.001953125f, 0.001953125f}));

    // A 5 x 7 box at x 6 (block width 4 plus the gap 2); left 1 comes from BoxFont; the top offset
    // -5 is -(bottom -2 + height 7); advance 8 is half of size 0's 16 pixels.
    const GlyphInfo first{6.0f / 1024, 0.0f, 11.0f / 1024, 7.0f / 1024, 5.0f, 7.0f, 1.0f, -5.0f, 8.0f};
    EXPECT_EQ(atlas->glyphs.at({U' ', 0}), first);
    EXPECT_EQ(pixel_rect(atlas->glyphs.at({U'!', 0})).x0, 13u);  // 6 + 5 + 2
    EXPECT_EQ(pixel(*atlas, 6, 0), 200);
    EXPECT_EQ(pixel(*atlas, 10, 6), 200);
    EXPECT_EQ(pixel(*atlas, 11, 0), 0);  // the gap
    EXPECT_EQ(pixel(*atlas, 6, 7), 0);
    // BoxFont's ascent is 0.75 x pixel size, so the three sizes are 16, 21 and 30 pixels.
    EXPECT_EQ(atlas->ascent, (std::array<float, 3>{12.0f, 15.75f, 22.5f}));
}

TEST(GlyphAtlasPacking, TheSizesShareOneRunOfShelves) {
    const Result<GlyphAtlas> atlas = pack(1, 1);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    // 1-pixel glyphs take 3 pixels each: 339 fit the first shelf.
    const PixelRect first_of_size_1 = pixel_rect(atlas->glyphs.at({U' ', 1}));
    // All 195 size-0 glyphs sit on the first shelf, 3 pixels apart after x 6, and size 1 carries
    // on along that same shelf rather than opening a new one.
    EXPECT_EQ(first_of_size_1.x0, 6u + 3u * 195u);
    EXPECT_EQ(first_of_size_1.y0, 0u);
    // Glyph 338 overall is size 1's 143rd, U+00A0 + 48; it ends at 1021 and its gap at 1023, while
    // the next would need 1026.
    const PixelRect last_on_shelf = pixel_rect(atlas->glyphs.at({U'\u00D0', 1}));  // glyph 338 overall
    EXPECT_EQ(last_on_shelf.x0, 6u + 3u * 338u);
    const PixelRect next_shelf = pixel_rect(atlas->glyphs.at({U'\u00D1', 1}));
    EXPECT_EQ(next_shelf.x0, 0u);
    // The next shelf starts at the shelf height 6 plus the 2-pixel gap.
    EXPECT_EQ(next_shelf.y0, 8u);  // the first shelf keeps its height of 6
}

TEST(GlyphAtlasPacking, EveryCodePointAtEverySizeWithoutOverlap) {
    const Result<GlyphAtlas> atlas = pack(9, 13);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    // 585 is 195 characters at 3 sizes.
    EXPECT_EQ(atlas->glyphs.size(), 585u);
    std::vector<PixelRect> rects{{0, 0, 4, 4}};  // the solid block
    for (std::uint32_t size = 0; size < 3; ++size) {
        for (const char32_t c : atlas_glyph_set()) {
            const auto found = atlas->glyphs.find({c, size});
            ASSERT_NE(found, atlas->glyphs.end()) << static_cast<std::uint32_t>(c) << " at size " << size;
            rects.push_back(pixel_rect(found->second));
        }
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Each rectangle with its trailing gap must stay inside the texture, and any two must be
        // apart by at least that gap on one axis.
        EXPECT_LE(rects[i].x1 + 2, 1024u);
        EXPECT_LE(rects[i].y1 + 2, 1024u);
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const bool apart = rects[i].x1 + 2 <= rects[j].x0 || rects[j].x1 + 2 <= rects[i].x0 ||
                               rects[i].y1 + 2 <= rects[j].y0 || rects[j].y1 + 2 <= rects[i].y0;
            ASSERT_TRUE(apart) << "rectangles " << i << " and " << j << " touch";
        }
    }
}

TEST(GlyphAtlasPacking, Failures) {
    struct Case {
        const char* what;
        std::uint32_t w;
        std::uint32_t h;
        char32_t fail_at;
        std::string error;
    };
    // A 100-pixel box takes a 102-pixel cell, so ten shelves of at most ten cells hold under 100
    // of the 585 glyphs; 1023 tall plus the gap exceeds 1024; the rasteriser's own message for
    // U+00E9 is passed on unchanged.
    const Case cases[] = {
        {"glyphs too many for the texture", 100, 100, 0, "glyph atlas too small"},
        {"a glyph wider than the texture", 1100, 1, 0, "glyph atlas too small"},
        {"a glyph taller than the texture", 1, 1023, 0, "glyph atlas too small"},
        {"the rasteriser's own error", 4, 4, U'\u00E9', "invalid glyph index"},
    };
    for (const Case& c : cases) {
        test::BoxFont font(c.w, c.h);
        font.fail_at = c.fail_at;
        const Result<GlyphAtlas> atlas = pack_glyph_atlas(font);
        ASSERT_FALSE(atlas.ok()) << c.what;
        EXPECT_EQ(atlas.error(), c.error) << c.what;
    }
}

// Lookup falls back to the question mark at the same size and returns null when that is missing
// too; sizes above 2 are looked up as 2.
TEST(GlyphLookup, OwnGlyphElseQuestionMarkElseNothing) {
    const GlyphAtlas atlas = test::small_atlas();
    const GlyphAtlas bare = test::small_atlas(false);
    struct Case {
        const char* what;
        const GlyphAtlas* atlas;
        char32_t c;
        std::uint32_t size;
        const GlyphInfo* glyph;
    };
    const Case cases[] = {
        {"its own glyph", &atlas, U'A', 0, &test::GLYPH_A},
        {"a size above 2 is size 2", &atlas, U'A', 7, &test::GLYPH_A_TITLE},
        {"outside the set: the question mark", &atlas, U'\u20AC', 0, &test::GLYPH_QUESTION},
        {"a CJK character", &atlas, U'\u4E2D', 2, &test::GLYPH_QUESTION},
        {"a line feed", &atlas, U'\n', 0, &test::GLYPH_QUESTION},
        {"no question mark at that size either", &atlas, U'A', 1, nullptr},
        {"no question mark in the atlas", &bare, U'\u20AC', 0, nullptr},
    };
    for (const Case& c : cases) {
        const GlyphInfo* glyph = find_glyph(*c.atlas, c.c, c.size);
        if (c.glyph == nullptr) {
            EXPECT_EQ(glyph, nullptr) << c.what;
        } else {
            ASSERT_NE(glyph, nullptr) << c.what;
            EXPECT_EQ(*glyph, *c.glyph) << c.what;
        }
    }
}

TEST(MeasureText, SumsTheAdvances) {
    const GlyphAtlas atlas = test::small_atlas();
    const GlyphAtlas bare = test::small_atlas(false);
    struct Case {
        const char* what;
        const GlyphAtlas* atlas;
        std::uint32_t size;
        std::string text;
        float width;
    };
    const Case cases[] = {
        {"empty", &atlas, 0, "", 0.0f},
        {"own glyphs", &atlas, 0, "A A", 9.5f + 4.0f + 9.5f},
        {"outside the set counts as the question mark", &atlas, 0, "A\u20AC", 9.5f + 7.25f},
        {"a tab counts as the question mark", &atlas, 0, "\t", 7.25f},
        {"ill-formed UTF-8 counts as the question mark", &atlas, 0, "A\xff", 9.5f + 7.25f},
        {"size 7 measures as size 2", &atlas, 7, "AA", 2 * 17.75f},
        {"without a question mark unknown characters add nothing", &bare, 0, "\u20AC\u20ACA", 9.5f},
    };
    // Measuring adds the advances of what lookup finds, so a tab or an ill-formed byte costs one
    // question mark and costs nothing when the atlas has none.
    for (const Case& c : cases) EXPECT_EQ(measure_text(*c.atlas, c.size, c.text), c.width) << c.what;
}

}  // namespace
}  // namespace ilvo
