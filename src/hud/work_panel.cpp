/*
 * Draws a centred panel that lists every recipe without a station, one row per recipe, and records
 * in `ui.hovered_recipe` the catalogue index of the row under the mouse. `draw_work_panel`
 * collects these recipes with their catalogue indices, sizes the panel from the row count and
 * hands each row to `draw_recipe_row`. Each row is coloured by whether it is the current job or
 * under the mouse, and its text is dimmed when an input or the tool is lacking. A row also shows
 * the time adjusted for skill, then passes to `draw_ingredients` for the held/needed counts. The
 * hover index is only written when a row is hit, never cleared here.
 */
#include "hud/work_panel.h"

#include <fmt/format.h>

#include <vector>

#include "items/item_catalog.h"
#include "items/material_lines.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

// Rows start 24 in from the left and are 1052 wide, so 24 + 1052 + 24 fills this width.
constexpr float PANEL_WIDTH = 1100.0f;
// The pitch exceeds ROW_HEIGHT by 6, which leaves a 6-pixel gap between rows.
constexpr float ROW_PITCH = 58.0f;
constexpr float ROW_WIDTH = 1052.0f;
constexpr float ROW_HEIGHT = 52.0f;
constexpr float ENTRY_GAP = 24.0f;

struct HandRecipe {
    std::uint16_t index = 0;  // in the catalogue
    const RecipeDef* recipe = nullptr;
};

// Keeps each recipe's position in the table, because the current job and the hover output name
// recipes by that index rather than by list position.
std::vector<HandRecipe> hand_recipes(const RecipeTable& table) {
    std::vector<HandRecipe> found;
    for (std::size_t i = 0; i < table.recipes.size(); ++i) {
        if (!table.recipes[i].station) found.push_back({static_cast<std::uint16_t>(i), &table.recipes[i]});
    }
    return found;
}

// A recipe without a tool always passes; otherwise one slot of that item with a nonzero use count
// is enough, whatever its quality.
bool tool_usable(const ItemSlots& inventory, std::optional<std::uint16_t> tool) {
    if (!tool) return true;
    for (const std::optional<ItemStack>& slot : inventory) {
        if (slot && slot->item == *tool && slot->uses != 0) return true;
    }
    return false;
}

// Each input is checked on its own against the total held across all slots.
bool inputs_held(const ItemSlots& inventory, const RecipeDef& recipe) {
    for (const ItemCount& input : recipe.inputs) {
        if (held_quantity(inventory, input.item) < input.count) return false;
    }
    return true;
}

// The ingredient entries, then the tool's, each after the previous one.
void draw_ingredients(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const RecipeDef& recipe,
                      bool tool_ok, float x, float y) {
    for (const ItemCount& input : recipe.inputs) {
        const std::uint64_t held = held_quantity(state.inventory, input.item);
        // The count shown stops at the requirement: holding 7 of an input that needs 3 reads
        // "3/3".
        const std::uint64_t shown = std::min<std::uint64_t>(held, input.count);
        // The value `push_text` returns, plus ENTRY_GAP, moves x so that the next entry starts
        // after this one.
        x += push_text(batch, atlas, x, y, TEXT_SMALL,
                       fmt::format("{} {}/{}", item_display_name(state.item_names, input.item), shown, input.count),
                       held >= input.count ? COLOUR_GOOD : COLOUR_WARNING) +
             ENTRY_GAP;
    }
    // The tool entry comes last, so x is not advanced after it.
    if (recipe.tool) {
        push_text(batch, atlas, x, y, TEXT_SMALL,
                  fmt::format("ferramenta: {}", item_display_name(state.item_names, *recipe.tool)),
                  tool_ok ? COLOUR_GOOD : COLOUR_WARNING);
    }
}

void draw_recipe_row(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                     const HandRecipe& hand, float x, float row_y, const HudFrame& frame) {
    const RecipeDef& recipe = *hand.recipe;
    // The half-open test covers exactly the rectangle pushed below, so adjacent rows never both
    // match.
    const bool under_mouse = x + 24.0f <= frame.mouse_x && frame.mouse_x < x + 24.0f + ROW_WIDTH &&
                             row_y <= frame.mouse_y && frame.mouse_y < row_y + ROW_HEIGHT;
    // Only set on a hit; with no row hovered the field keeps whatever value it had before.
    if (under_mouse) ui.hovered_recipe = hand.index;
    const bool working = state.work_status && state.work_status->job.recipe == hand.index;
    // A row that is the current job keeps the selected colour even while hovered.
    const std::uint32_t row_colour = working ? COLOUR_ROW_SELECTED : under_mouse ? COLOUR_ROW_HOVERED : COLOUR_ROW;
    push_rect(batch, atlas, x + 24.0f, row_y, ROW_WIDTH, ROW_HEIGHT, row_colour);

    const bool tool_ok = tool_usable(state.inventory, recipe.tool);
    const bool ready = inputs_held(state.inventory, recipe) && tool_ok;
    push_text(batch, atlas, x + 36.0f, row_y + 4.0f, TEXT_NORMAL,
              fmt::format("{}  »  {} {}", recipe.name, recipe.qty, item_display_name(state.item_names, recipe.output)),
              ready ? COLOUR_TEXT : COLOUR_DIM_TEXT);

    const auto skill = static_cast<std::size_t>(recipe.skill);
    // A skill index beyond the client's skill list falls back to the recipe's base time and a "?"
    // label.
    const bool known = skill < state.skills.size();
    const float seconds = known ? work_seconds(recipe.seconds, state.skills[skill].xp) : recipe.seconds;
    const std::string timing =
        fmt::format("{} · {:.1f} s", known ? std::string_view(state.skills[skill].name) : "?", seconds);
    const float w = measure_text(atlas, TEXT_NORMAL, timing);
    // Right-aligned so the text ends at x + 1064, 12 pixels inside the row's right edge (24 + 1052
    // = 1076).
    push_text(batch, atlas, x + 1064.0f - w, row_y + 4.0f, TEXT_NORMAL, timing, COLOUR_DIM_TEXT);

    draw_ingredients(batch, atlas, state, recipe, tool_ok, x + 36.0f, row_y + 31.3f);
}

}  // namespace

// For example, a 10-second recipe whose efficacy comes to 0.5 takes 10 × (1 − 0.25) = 7.5 seconds.
float work_seconds(float seconds, float xp) { return seconds * (1.0f - skill_efficacy(skill_level(xp)) / 2.0f); }

void draw_work_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                     const HudFrame& frame) {
    const std::vector<HandRecipe> recipes = hand_recipes(state.recipes);
    // 180 covers the title above the rows and the hint line below them; 3 recipes give 58 × 3 +
    // 180 = 354.
    const float h = ROW_PITCH * static_cast<float>(recipes.size()) + 180.0f;
    const float x = (frame.width - PANEL_WIDTH) / 2.0f;
    const float y = (frame.height - h) / 2.0f;
    push_rect(batch, atlas, x, y, PANEL_WIDTH, h, COLOUR_PANEL_BACKGROUND);
    push_text(batch, atlas, x + 24.0f, y + 18.0f, TEXT_TITLE, "Trabalhar", COLOUR_TEXT);
    // Rows begin 76 below the panel top, under the title; the last row ends at 58n + 70, clear of
    // the hint at h − 40.
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        draw_recipe_row(batch, atlas, state, ui, recipes[i], x, y + 76.0f + ROW_PITCH * static_cast<float>(i), frame);
    }
    push_text(batch, atlas, x + 24.0f, y + h - 40.0f, TEXT_SMALL,
              "Clique: fazer 1    Shift+clique: 10    Ctrl+clique: o quanto der    Botão direito: parar    (fique "
              "parado enquanto trabalha)    C / Esc: fechar",
              COLOUR_DIM_TEXT);
}

}  // namespace ilvo
