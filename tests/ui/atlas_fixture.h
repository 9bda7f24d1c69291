#pragma once
// A hand-made atlas with a few glyphs of round sizes, for layout tests that
// need no font.

#include "ui/glyph_atlas.h"

namespace ilvo::test {

constexpr GlyphInfo GLYPH_A{0.25f, 0.5f, 0.375f, 0.75f, 8.0f, 10.0f, 1.0f, -10.0f, 9.5f};
constexpr GlyphInfo GLYPH_QUESTION{0.5f, 0.5f, 0.5625f, 0.625f, 6.0f, 11.0f, 0.5f, -11.0f, 7.25f};
constexpr GlyphInfo GLYPH_SPACE{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f};
constexpr GlyphInfo GLYPH_A_TITLE{0.125f, 0.25f, 0.25f, 0.5f, 15.0f, 19.0f, 2.0f, -19.0f, 17.75f};

// 'A', ' ' and (optionally) '?' at size 0; 'A' and '?' at size 2; nothing at size 1.
inline GlyphAtlas small_atlas(bool with_question_mark = true) {
    GlyphAtlas atlas;
    atlas.ascent = {12.4f, 16.0f, 23.0f};
    atlas.glyphs[{U'A', 0}] = GLYPH_A;
    atlas.glyphs[{U' ', 0}] = GLYPH_SPACE;
    atlas.glyphs[{U'A', 2}] = GLYPH_A_TITLE;
    if (with_question_mark) {
        atlas.glyphs[{U'?', 0}] = GLYPH_QUESTION;
        atlas.glyphs[{U'?', 2}] = GLYPH_QUESTION;
    }
    return atlas;
}

}  // namespace ilvo::test
