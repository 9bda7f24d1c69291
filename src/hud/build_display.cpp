/*
 * Draws build mode's HUD: an info box for the selected piece type, a bar with one slot per piece
 * type, and a help line of build keys. The info box shows the type's cost against the inventory
 * and the state of the build preview. Each bar slot shows the type's key and its name wrapped by
 * measured width into at most two lines. Keys come from a fixed string of twelve characters, and
 * later types share the Z/X label. draw_build_display returns early when there are no piece types,
 * which the info box relies on to clamp the selected index.
 */
#include "hud/build_display.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "items/item_catalog.h"
#include "items/material_lines.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float NAME_WRAP_WIDTH = 136.0f;
constexpr float BAR_PITCH = 156.0f;
constexpr float BAR_SLOT_WIDTH = 150.0f;
constexpr float BAR_SLOT_HEIGHT = 72.4f;
constexpr float BAR_MIN_X = 12.0f;
constexpr std::string_view PIECE_KEYS = "1234567890-=";

bool own_plot_known(const ClientState& state) { return own_plot_slot(state).has_value(); }

// "Custo: ..." with held against needed per item, and whether all are held.
void draw_cost_line(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const PieceDef& def, float x,
                    float y) {
    std::vector<std::string> entries;
    bool enough = true;
    for (const ItemCount& cost : def.cost) {
        const std::uint64_t held = held_quantity(state.inventory, cost.item);
        // enough stays true only if every cost item is held in full; the held count shown is
        // capped at the amount needed, so 7 held of 5 reads 5/5.
        enough = enough && held >= cost.count;
        entries.push_back(fmt::format("{} {}/{}", item_display_name(state.item_names, cost.item),
                                      std::min<std::uint64_t>(held, cost.count), cost.count));
    }
    push_text(batch, atlas, x, y, TEXT_NORMAL, fmt::format("Custo: {}", fmt::join(entries, " · ")),
              enough ? COLOUR_GOOD : COLOUR_WARNING);
}

void draw_info_box(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const UiState& ui,
                   const HudFrame& frame) {
    const float x = frame.width - 584.0f;
    const float y = frame.height - 300.0f;
    push_rect(batch, atlas, x, y, 560.0f, 150.0f, COLOUR_PANEL_BACKGROUND);
    // A selected index past the end shows the last type: with 4 types, selected 9 shows index 3.
    // This relies on draw_build_display having returned when the list is empty.
    const std::size_t shown = std::min<std::size_t>(ui.selected_piece, state.pieces.pieces.size() - 1);
    const PieceDef& def = state.pieces.pieces[shown];
    push_text(batch, atlas, x + 18.0f, y + 12.0f, TEXT_TITLE, def.name, COLOUR_TEXT);
    draw_cost_line(batch, atlas, state, def, x + 18.0f, y + 51.0f);

    const BuildPreview& preview = ui.build_preview;
    // With no preview, only the missing-plot warning can appear, since the level and rotation line
    // needs a ghost.
    if (preview.state == PreviewState::none) {
        if (!own_plot_known(state)) {
            push_text(batch, atlas, x + 18.0f, y + 78.3f, TEXT_NORMAL, "Você não tem lote carregado", COLOUR_WARNING);
        }
        return;
    }
    push_text(batch, atlas, x + 18.0f, y + 78.3f, TEXT_NORMAL,
              fmt::format("Andar {}   ·   giro {}°", preview.ghost.level, preview.ghost.rot * 90), COLOUR_DIM_TEXT);
    if (preview.state == PreviewState::valid) {
        push_text(batch, atlas, x + 18.0f, y + 105.6f, TEXT_NORMAL, "Clique para construir", COLOUR_GOOD);
    } else {
        push_text(batch, atlas, x + 18.0f, y + 105.6f, TEXT_NORMAL, preview.refusal, COLOUR_WARNING);
    }
}

void draw_piece_bar(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const UiState& ui,
                    const HudFrame& frame) {
    const std::size_t n = state.pieces.pieces.size();
    // The bar is centred, but its left edge never goes below BAR_MIN_X: 10 types are 1560 wide, so
    // on a 1280-wide frame x0 = max(-140, 12) = 12.
    const float x0 = std::max((frame.width - BAR_PITCH * static_cast<float>(n)) / 2.0f, BAR_MIN_X);
    const float y = frame.height - 122.4f;
    for (std::size_t i = 0; i < n; ++i) {
        const float slot_x = x0 + BAR_PITCH * static_cast<float>(i);
        const bool selected = i == ui.selected_piece;
        push_rect(batch, atlas, slot_x, y, BAR_SLOT_WIDTH, BAR_SLOT_HEIGHT,
                  selected ? COLOUR_ROW_SELECTED : COLOUR_PIECE_BAR_SLOT);
        push_text(batch, atlas, slot_x + 8.0f, y + 4.0f, TEXT_SMALL, piece_key_label(i), COLOUR_DIM_TEXT);
        const std::vector<std::string> lines = wrap_piece_name(atlas, state.pieces.pieces[i].name);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Name lines start one line below the key label and are 20.8 apart.
            push_text(batch, atlas, slot_x + 8.0f, y + 4.0f + 20.8f * static_cast<float>(k + 1), TEXT_SMALL, lines[k],
                      selected ? COLOUR_TEXT : COLOUR_DIM_TEXT);
        }
    }
}

}  // namespace

std::vector<std::string> wrap_piece_name(const GlyphAtlas& atlas, std::string_view name) {
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (true) {
        // find returns npos for the last word, which is clamped to the name's end and also ends
        // the loop.
        const std::size_t end = std::min(name.find(' ', start), name.size());
        const std::string_view word = name.substr(start, end - start);
        std::string& last = lines.back();
        std::string candidate = last.empty() ? std::string(word) : fmt::format("{} {}", last, word);
        // A word starts a second line only when it would overflow a non-empty first line. Once
        // there are two lines, words are appended however wide, and a single overlong first word
        // stays on the first line.
        if (measure_text(atlas, TEXT_SMALL, candidate) > NAME_WRAP_WIDTH && !last.empty() && lines.size() == 1) {
            lines.emplace_back(word);
        } else {
            last = std::move(candidate);
        }
        if (end == name.size()) break;
        start = end + 1;
    }
    return lines;
}

std::string piece_key_label(std::size_t i) {
    if (i < PIECE_KEYS.size()) return std::string(1, PIECE_KEYS[i]);
    return "Z/X";
}

void draw_build_display(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const UiState& ui,
                        const HudFrame& frame) {
    if (state.pieces.pieces.empty()) return;
    draw_info_box(batch, atlas, state, ui, frame);
    draw_piece_bar(batch, atlas, state, ui, frame);
    push_shadowed_text(batch, atlas, 24.0f, frame.height - 34.0f, TEXT_SMALL,
                       "B sair   1-0 - =  /  Z X  peça   R  girar   PgUp PgDn  andar   Clique  construir   Botão "
                       "direito  desmontar   T  reparar",
                       COLOUR_DIM_TEXT);
}

}  // namespace ilvo
