/*
 * Checks how the HUD batch turns rectangles and text into triangles. Every quad is six HudVertex
 * values in one corner order; rectangles sample the atlas's white spot, and text snaps its
 * starting pen and baseline to whole pixels, then lays glyph boxes from the small_atlas fixture by
 * offset and advance. It also covers the drop shadow, the optional record of drawn texts and
 * clearing between frames.
 */
#include "ui/ui_batch.h"

#include "ui/palette.h"

#include "atlas_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ilvo {
namespace {

constexpr std::uint32_t RED = rgba(200, 10, 20, 255);

// The six vertices of a quad in the batch's corner order.
std::vector<HudVertex> quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                            std::uint32_t colour) {
    // Two triangles: top-left, top-right, bottom-right, then top-left, bottom-right, bottom-left.
    return {{x0, y0, u0, v0, colour}, {x1, y0, u1, v0, colour}, {x1, y1, u1, v1, colour},
            {x0, y0, u0, v0, colour}, {x1, y1, u1, v1, colour}, {x0, y1, u0, v1, colour}};
}

// left and top are the box's top-left corner in pixels; the UVs come straight from the glyph.
std::vector<HudVertex> glyph_quad(float left, float top, const GlyphInfo& g, std::uint32_t colour) {
    return quad(left, top, left + g.w, top + g.h, g.u_min, g.v_min, g.u_max, g.v_max, colour);
}

std::vector<HudVertex> joined(std::initializer_list<std::vector<HudVertex>> parts) {
    std::vector<HudVertex> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(HudVertex, ColourBytesReadRedGreenBlueAlpha) {
    const HudVertex vertex{1.0f, 2.0f, 3.0f, 4.0f, rgba(11, 22, 33, 44)};
    unsigned char bytes[sizeof(HudVertex)];
    std::memcpy(bytes, &vertex, sizeof bytes);
    // Four floats then the 32-bit colour make 20 bytes, with the colour's R, G, B, A at bytes 16
    // to 19.
    EXPECT_EQ(sizeof bytes, 20u);
    EXPECT_EQ(bytes[16], 11);
    EXPECT_EQ(bytes[17], 22);
    EXPECT_EQ(bytes[18], 33);
    EXPECT_EQ(bytes[19], 44);
    float x = 0.0f;
    std::memcpy(&x, bytes, sizeof x);
    EXPECT_EQ(x, 1.0f);
}

TEST(PushRect, OneSolidQuad) {
    const GlyphAtlas atlas = test::small_atlas();
    // Every corner samples the white spot, so the rectangle takes its colour at full coverage.
    const float w = atlas.white_uv[0];
    struct Case {
        const char* what;
        float x, y, width, height;
        std::vector<HudVertex> vertices;
    };
    const Case cases[] = {
        {"a rectangle", 10.5f, 20.0f, 100.0f, 35.3f, quad(10.5f, 20.0f, 110.5f, 55.3f, w, w, w, w, RED)},
        {"zero width still gives six vertices", 4.0f, 4.0f, 0.0f, 8.0f, quad(4.0f, 4.0f, 4.0f, 12.0f, w, w, w, w, RED)},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        push_rect(batch, atlas, c.x, c.y, c.width, c.height, RED);
        EXPECT_EQ(batch.vertices, c.vertices) << c.what;
    }
}

TEST(PushText, GlyphQuadsFromASnappedPenAndBaseline) {
    const GlyphAtlas atlas = test::small_atlas();
    const GlyphInfo& a = test::GLYPH_A;
    const GlyphInfo& q = test::GLYPH_QUESTION;
    struct Case {
        const char* what;
        float x, y;
        std::uint32_t size;
        std::string text;
        std::vector<HudVertex> vertices;
        float advance;
    };
    // Size 0 has an ascent of 12.4: a line at y 20 has its baseline at 32.
    const Case cases[] = {
        {"the pen starts at the nearest whole pixel", 10.4f, 20.0f, 0, "A",
         glyph_quad(10.0f + 1.0f, 32.0f - 10.0f, a, RED), 10.0f + 9.5f - 10.4f},
        {"halves go away from zero", 10.5f, 20.0f, 0, "A", glyph_quad(11.0f + 1.0f, 32.0f - 10.0f, a, RED),
         11.0f + 9.5f - 10.5f},
        {"negative halves too", -10.5f, 20.0f, 0, "A", glyph_quad(-11.0f + 1.0f, 32.0f - 10.0f, a, RED),
         -11.0f + 9.5f + 10.5f},
        {"a space moves the pen without a quad", 0.0f, 20.0f, 0, "A A",
         joined({glyph_quad(1.0f, 22.0f, a, RED), glyph_quad(9.5f + 4.0f + 1.0f, 22.0f, a, RED)}), 23.0f},
        {"outside the set draws the question mark", 0.0f, 20.0f, 0, "\u20AC", glyph_quad(0.5f, 32.0f - 11.0f, q, RED),
         7.25f},
        {"a line feed draws the question mark", 0.0f, 20.0f, 0, "\n", glyph_quad(0.5f, 21.0f, q, RED), 7.25f},
        {"a size above 2 draws as size 2", 0.0f, 0.0f, 9, "A",
         glyph_quad(2.0f, 23.0f - 19.0f, test::GLYPH_A_TITLE, RED), 17.75f},
        {"empty text returns the snap distance", 10.4f, 0.0f, 0, "", {}, 10.0f - 10.4f},
        {"empty text at a whole pixel returns 0", 10.0f, 0.0f, 0, "", {}, 0.0f},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        // Worked case: x 10.4 snaps to pen 10, glyph left 10 + 1 = 11, baseline round(20 + 12.4) =
        // 32, top 32 - 10 = 22; the advance 10 + 9.5 - 10.4 = 9.1 is the pen's end measured from
        // the unsnapped x. Only the start snaps: in "A A" the second A sits at 14.5.
        const float advance = push_text(batch, atlas, c.x, c.y, c.size, c.text, RED);
        EXPECT_EQ(batch.vertices, c.vertices) << c.what;
        EXPECT_EQ(advance, c.advance) << c.what;
    }
}

TEST(PushText, AdvanceIsTheMeasureLessTheSnap) {
    const GlyphAtlas atlas = test::small_atlas();
    UiBatch batch;
    const float width = measure_text(atlas, 0, "AA A");
    // The snap, -0.4 or +0.5, is added to the measured width; NEAR allows for float rounding in
    // the sums.
    EXPECT_NEAR(push_text(batch, atlas, 10.4f, 0.0f, 0, "AA A", RED), width - 0.4f, 1e-5f);
    EXPECT_NEAR(push_text(batch, atlas, 10.5f, 0.0f, 0, "AA A", RED), width + 0.5f, 1e-5f);
}

TEST(PushText, NoGlyphAndNoQuestionMarkDrawsNothing) {
    const GlyphAtlas atlas = test::small_atlas(false);
    UiBatch batch;
    // Nothing is drawn, but the snap distance 3 - 3.25 is still returned.
    EXPECT_EQ(push_text(batch, atlas, 3.25f, 0.0f, 0, "\u20AC\u4E2D\t", RED), 3.0f - 3.25f);
    EXPECT_TRUE(batch.vertices.empty());
}

TEST(PushText, ShadowFirstOnePixelRightAndDown) {
    const GlyphAtlas atlas = test::small_atlas();
    const GlyphInfo& a = test::GLYPH_A;
    UiBatch batch;
    batch.record_texts = true;
    const float advance = push_shadowed_text(batch, atlas, 24.0f, 1040.0f, 0, "A", RED);
    // The returned advance is the main text's alone; at the whole-pixel x 24 it is just A's 9.5.
    EXPECT_EQ(advance, 9.5f);
    // Baselines: round(1041 + 12.4) = 1053 for the shadow, round(1040 + 12.4) = 1052.
    EXPECT_EQ(batch.vertices,
              joined({glyph_quad(26.0f, 1043.0f, a, COLOUR_TEXT_SHADOW), glyph_quad(25.0f, 1042.0f, a, RED)}));
    // The recorded texts keep the positions as given, the shadow's at (25, 1041), not the snapped
    // ones.
    EXPECT_EQ(batch.texts,
              (std::vector<DrawnText>{{"A", 25.0f, 1041.0f, 0, COLOUR_TEXT_SHADOW}, {"A", 24.0f, 1040.0f, 0, RED}}));
}

TEST(UiBatch, RecordsTextsOnlyWhenAskedAndClearsForTheNextFrame) {
    const GlyphAtlas atlas = test::small_atlas();
    UiBatch batch;
    push_text(batch, atlas, 0.0f, 0.0f, 1, "A", RED);
    EXPECT_TRUE(batch.texts.empty());
    batch.record_texts = true;
    push_text(batch, atlas, 5.0f, 6.0f, 7, "Rua", COLOUR_DIM_TEXT);
    // The size is recorded as passed, 7, not as the 2 it draws at.
    EXPECT_EQ(batch.texts, (std::vector<DrawnText>{{"Rua", 5.0f, 6.0f, 7, COLOUR_DIM_TEXT}}));
    push_rect(batch, atlas, 0.0f, 0.0f, 1.0f, 1.0f, RED);
    const std::size_t capacity = batch.vertices.capacity();
    batch.clear();
    EXPECT_TRUE(batch.vertices.empty());
    EXPECT_TRUE(batch.texts.empty());
    // clear empties vertices and texts but keeps the vertex storage, so the next frame refills it
    // without reallocating.
    EXPECT_EQ(batch.vertices.capacity(), capacity);
}

}  // namespace
}  // namespace ilvo
