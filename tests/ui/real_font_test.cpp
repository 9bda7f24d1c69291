/*
 * Builds the atlas from the shipped Noto Sans font, whose exact pixels cannot be worked out by
 * hand, so it checks bounds and relations instead: all 585 glyphs, plausible ascents, advances
 * that grow with size, and measured and drawn widths that agree. It also checks the errors for a
 * missing file and for bytes that are not a font.
 */
#include "ui/glyph_atlas.h"
#include "ui/ui_batch.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ilvo {
namespace {

const std::string FONT = std::string(ILVO_BUILT_ASSETS) + "/fonts/NotoSans.ttf";

TEST(RealFont, BuildsTheWholeAtlas) {
    const Result<GlyphAtlas> atlas = build_glyph_atlas(FONT);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    EXPECT_EQ(atlas->glyphs.size(), 585u);
    // Byte 0 lies inside the solid block and byte 4 in the gap to its right.
    EXPECT_EQ(atlas->pixels[0], 255);
    EXPECT_EQ(atlas->pixels[4], 0);
    for (std::uint32_t size = 0; size < 3; ++size) {
        const float px = TEXT_PIXEL_SIZES[size];
        EXPECT_GT(atlas->ascent[size], 0.7f * px) << size;
        EXPECT_LT(atlas->ascent[size], 1.2f * px) << size;

        const GlyphInfo& a = atlas->glyphs.at({U'A', size});
        EXPECT_GT(a.w, 0.0f);
        EXPECT_LT(a.y_offset, 0.0f);  // above the baseline
        // The glyph's width in pixels equals its UV span times 1024, so boxes are copied unscaled.
        EXPECT_EQ(a.u_max * 1024.0f - a.u_min * 1024.0f, a.w);
        const GlyphInfo& space = atlas->glyphs.at({U' ', size});
        EXPECT_EQ(space.w, 0.0f);
        EXPECT_GT(space.advance, 0.0f);
        // Larger sizes advance further.
        if (size > 0) {
            EXPECT_GT(a.advance, atlas->glyphs.at({U'A', size - 1}).advance);
        }
    }
    // Some glyph pixels were written besides the solid block.
    EXPECT_GT(std::count_if(atlas->pixels.begin() + 1024 * 8, atlas->pixels.end(), [](auto p) { return p > 0; }), 1000);
}

TEST(RealFont, PortugueseTextMeasuresAndDraws) {
    const Result<GlyphAtlas> atlas = build_glyph_atlas(FONT);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    const std::string text = "Conectando ao servidor…";
    const float width = measure_text(*atlas, TEXT_TITLE, text);
    EXPECT_GT(width, 200.0f);
    EXPECT_LT(width, 400.0f);
    // The euro sign is outside the set, so it measures as the question mark.
    EXPECT_EQ(measure_text(*atlas, 2, "€"), measure_text(*atlas, 2, "?"));
    EXPECT_EQ(measure_text(*atlas, 7, text), width);

    UiBatch batch;
    // The pen snaps from 10.4 to 10, so the returned advance is the measured width less 0.4.
    EXPECT_NEAR(push_text(batch, *atlas, 10.4f, 0.0f, TEXT_TITLE, text, 0xFFFFFFFFu), width - 0.4f, 1e-3f);
    // Spaces move the pen without a quad, so only the 21 other characters add six vertices each.
    EXPECT_EQ(batch.vertices.size(), 6u * 21u);  // 23 characters, two of them spaces
}

TEST(RealFont, Failures) {
    const test::TempDir dir;
    const std::string missing = (dir.path() / "none.ttf").string();
    const Result<GlyphAtlas> unreadable = build_glyph_atlas(missing);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), missing + ": No such file or directory");

    const Result<GlyphAtlas> not_a_font = build_glyph_atlas(dir.write("font.ttf", std::string(4096, 'x')));
    ASSERT_FALSE(not_a_font.ok());
    EXPECT_EQ(not_a_font.error(), "unknown file format");
}

}  // namespace
}  // namespace ilvo
