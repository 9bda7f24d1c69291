#pragma once
// A client in the game with a font whose every glyph advances by a whole
// number of pixels per size, so the widths of texts, and so the positions
// the layout derives from them, can be worked out by hand; and ways to read
// back the texts and rectangles a frame drew.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/client_fixture.h"
#include "common/utf8_text.h"
#include "crafting/recipe_catalog.h"
#include "hud/draw_ui.h"
#include "hud/hud_layout.h"
#include "ui/ui_batch.h"

namespace ilvo {

// For gtest's messages; found by argument-dependent lookup beside DrawnText.
inline void PrintTo(const DrawnText& t, std::ostream* out) {
    *out << "text(\"" << t.text << "\" at " << t.x << ", " << t.y << ", size " << t.size << ", colour " << std::hex
         << t.colour << std::dec << ")";
}

}  // namespace ilvo

namespace ilvo::test {

// Pixels per character at size 0, 1 and 2.
constexpr float ADVANCE[3] = {8.0f, 10.0f, 16.0f};
constexpr float FRAME_W = 1920.0f;
constexpr float FRAME_H = 1080.0f;

inline GlyphAtlas fixed_advance_atlas() {
    GlyphAtlas atlas;
    atlas.ascent = {12.0f, 16.0f, 23.0f};
    for (const char32_t c : atlas_glyph_set()) {
        for (std::uint32_t size = 0; size < 3; ++size) {
            atlas.glyphs[{c, size}] = GlyphInfo{0.5f, 0.5f, 0.55f, 0.55f, 4.0f, 4.0f, 0.0f, -4.0f, ADVANCE[size]};
        }
    }
    return atlas;
}

// The width of a text at a size with that font.
inline float width_of(std::string_view text, std::uint32_t size) {
    float code_points = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        next_code_point_lossy(text, pos);
        code_points += 1.0f;
    }
    return code_points * ADVANCE[size];
}

// Recipes for the panels: by hand and one unit unless changed.
inline RecipeDef recipe(std::string name, float seconds, std::uint16_t output, std::uint32_t qty = 1) {
    RecipeDef def;
    def.id = name;
    def.name = std::move(name);
    def.seconds = seconds;
    def.output = output;
    def.qty = qty;
    return def;
}

inline RecipeDef at_station(RecipeDef def, std::string station) {
    def.station = std::move(station);
    return def;
}

inline RecipeDef with_inputs(RecipeDef def, std::vector<ItemCount> inputs) {
    def.inputs = std::move(inputs);
    return def;
}

inline RecipeDef with_tool(RecipeDef def, std::uint16_t tool, SkillId skill) {
    def.tool = tool;
    def.skill = skill;
    return def;
}

// A solid rectangle as the batch holds it. The batch keeps its corners, so
// its size comes back with the rounding of a subtraction: sizes and
// positions compare within a thousandth of a pixel.
struct DrawnRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    std::uint32_t colour = 0;
    bool operator==(const DrawnRect& other) const {
        const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
        return near(x, other.x) && near(y, other.y) && near(w, other.w) && near(h, other.h) && colour == other.colour;
    }
};

inline void PrintTo(const DrawnRect& r, std::ostream* out) {
    *out << "rect(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ", colour " << std::hex << r.colour
         << std::dec << ")";
}

class HudTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        batch.record_texts = true;
    }

    // A whole frame of draw_ui with the cursor at (mx, my) in a window as wide as the frame.
    void draw(float mx = -100.0f, float my = -100.0f, Vec3 camera = {}) {
        batch.clear();
        InputSnapshot input;
        input.window_width = static_cast<int>(FRAME_W);
        input.window_height = static_cast<int>(FRAME_H);
        input.cursor_x = mx;
        input.cursor_y = my;
        draw_ui(ui, batch, atlas, state(), input, camera, FRAME_W, FRAME_H);
    }

    HudFrame frame_at(float mx = -100.0f, float my = -100.0f) const { return HudFrame{FRAME_W, FRAME_H, mx, my}; }

    const std::vector<DrawnText>& texts() const { return batch.texts; }

    std::vector<std::string> text_strings() const {
        std::vector<std::string> strings;
        for (const DrawnText& text : batch.texts) strings.push_back(text.text);
        return strings;
    }

    // The last text drawn with these words; none when there is none.
    std::optional<DrawnText> find(std::string_view words) const {
        std::optional<DrawnText> found;
        for (const DrawnText& text : batch.texts) {
            if (text.text == words) found = text;
        }
        return found;
    }

    // Quads that sample the solid block, in drawing order.
    std::vector<DrawnRect> rects() const {
        std::vector<DrawnRect> found;
        for (std::size_t i = 0; i + 6 <= batch.vertices.size(); i += 6) {
            const HudVertex& top_left = batch.vertices[i];
            const HudVertex& bottom_right = batch.vertices[i + 2];
            if (top_left.u != atlas.white_uv[0] || top_left.v != atlas.white_uv[1]) continue;
            found.push_back(DrawnRect{top_left.x, top_left.y, bottom_right.x - top_left.x, bottom_right.y - top_left.y,
                                      top_left.colour});
        }
        return found;
    }

    std::vector<DrawnRect> rects_of(std::uint32_t colour) const {
        std::vector<DrawnRect> found;
        for (const DrawnRect& rect : rects()) {
            if (rect.colour == colour) found.push_back(rect);
        }
        return found;
    }

    GlyphAtlas atlas = fixed_advance_atlas();
    UiBatch batch;
    UiState ui;
};

}  // namespace ilvo::test
