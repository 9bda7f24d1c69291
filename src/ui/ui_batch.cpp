/*
 * Turns solid rectangles and lines of text into quads appended to a UiBatch, six vertices a quad
 * with no index buffer. Rectangles sample the atlas's white spot and glyphs their own atlas
 * rectangles, so one texture draws both. Each push_text call can also be logged as a DrawnText for
 * layout tests.
 */
#include "ui/ui_batch.h"

#include "common/utf8_text.h"
#include "ui/palette.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

struct TexRect {
    float u0, v0, u1, v1;
};

// Two triangles: top-left, top-right, bottom-right, then top-left,
// bottom-right, bottom-left.
void push_quad(UiBatch& batch, float x0, float y0, float x1, float y1, TexRect tex, std::uint32_t colour) {
    batch.vertices.insert(batch.vertices.end(), {
                                                    HudVertex{x0, y0, tex.u0, tex.v0, colour},
                                                    HudVertex{x1, y0, tex.u1, tex.v0, colour},
                                                    HudVertex{x1, y1, tex.u1, tex.v1, colour},
                                                    HudVertex{x0, y0, tex.u0, tex.v0, colour},
                                                    HudVertex{x1, y1, tex.u1, tex.v1, colour},
                                                    HudVertex{x0, y1, tex.u0, tex.v1, colour},
                                                });
}

}  // namespace

void push_rect(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, float w, float h, std::uint32_t colour) {
    // A zero-area texture rectangle: every corner samples the same texel, so the quad shows only
    // the vertex colour.
    const auto [u, v] = atlas.white_uv;
    push_quad(batch, x, y, x + w, y + h, TexRect{u, v, u, v}, colour);
}

float push_text(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, std::uint32_t size, std::string_view text,
                std::uint32_t colour) {
    // Sizes above TEXT_TITLE are clamped before indexing atlas.ascent and looking up glyphs, while
    // the recorded DrawnText keeps the size asked for.
    const std::uint32_t s = std::min(size, TEXT_TITLE);
    if (batch.record_texts) batch.texts.push_back(DrawnText{std::string(text), x, y, size, colour});
    float pen = std::round(x);
    const float baseline = std::round(y + atlas.ascent[s]);
    for (std::size_t pos = 0; pos < text.size();) {
        const GlyphInfo* glyph = find_glyph(atlas, next_code_point_lossy(text, pos), s);
        // No glyph means nothing is drawn and the pen does not move.
        if (glyph == nullptr) continue;
        // Zero-width glyphs add no quad but still advance the pen.
        if (glyph->w > 0.0f) {
            const float left = pen + glyph->x_offset;
            const float top = baseline + glyph->y_offset;
            push_quad(batch, left, top, left + glyph->w, top + glyph->h,
                      TexRect{glyph->u_min, glyph->v_min, glyph->u_max, glyph->v_max}, colour);
        }
        pen += glyph->advance;
    }
    // Measured from the unrounded x: with x = 10.4 the pen starts at 10, so two glyphs advancing 6
    // each end at 22 and the width returned is 11.6.
    return pen - x;
}

float push_shadowed_text(UiBatch& batch, const GlyphAtlas& atlas, float x, float y, std::uint32_t size,
                         std::string_view text, std::uint32_t colour) {
    // The shadow goes first so the text's quads, pushed later, cover it; with record_texts both
    // calls are logged.
    push_text(batch, atlas, x + 1.0f, y + 1.0f, size, text, COLOUR_TEXT_SHADOW);
    return push_text(batch, atlas, x, y, size, text, colour);
}

}  // namespace ilvo
