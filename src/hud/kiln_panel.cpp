/*
 * Draws the kiln view: the inventory side on the left and, 784 pixels to its right, the kiln side.
 * The kiln side shows the piece's name, the recipes its type runs, the running job or the status,
 * and the input and output stores. The piece type is found by searching every plot for the open
 * piece id. Until the server's machine view for that same id arrives, the side shows only an
 * opening line. The panel writes the inventory, input and output hover outputs into the UiState.
 */
#include "hud/kiln_panel.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <vector>

#include "hud/inventory_panel.h"
#include "hud/slot_grid.h"
#include "items/item_catalog.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

// The two sides together: 784 + 520 = 1304.
constexpr float VIEW_WIDTH = 1304.0f;
constexpr float KILN_SIDE_WIDTH = 520.0f;
constexpr float STORE_WIDTH = 472.0f;

// The view holds only a piece id, so every plot's pieces are searched and the first plot holding
// that id wins. Returns null for an unknown id or for a type outside the catalogue; the caller
// then shows "Máquina" and no recipes.
const PieceDef* kiln_type(const ClientState& state, std::uint32_t piece_id) {
    for (const auto& [plot, pieces] : state.plot_pieces) {
        const auto found = pieces.find(piece_id);
        if (found == pieces.end()) continue;
        if (found->second.type >= state.pieces.pieces.size()) return nullptr;
        return &state.pieces.pieces[found->second.type];
    }
    return nullptr;
}

std::string_view recipe_name(const ClientState& state, std::uint16_t recipe) {
    // "?" for an index outside the catalogue rather than reading past it.
    return recipe < state.recipes.recipes.size() ? std::string_view(state.recipes.recipes[recipe].name) : "?";
}

// The recipes whose station is this kiln's type, then y below them.
float draw_kiln_recipes(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const PieceDef* kiln,
                        float x, float y) {
    if (!kiln) return y;
    for (const RecipeDef& recipe : state.recipes.recipes) {
        // Only recipes whose station equals this piece type's id are listed, one line every 20.8
        // pixels.
        if (recipe.station != kiln->id) continue;
        push_text(batch, atlas, x, y, TEXT_SMALL,
                  fmt::format("{}: {}  »  {} {} ({:.0f} s)", recipe.name, recipe_inputs_text(recipe, state.item_names),
                              recipe.qty, item_display_name(state.item_names, recipe.output), recipe.seconds),
                  COLOUR_DIM_TEXT);
        y += 20.8f;
    }
    return y;
}

// The running job with its progress, or the kiln's status; then y below it.
float draw_kiln_job(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const MachineView& view, float x,
                    float y) {
    if (!view.job) {
        // An empty status reads "Parado"; a status beginning with "Saída" is drawn in the warning
        // colour.
        const std::string_view status = view.status.empty() ? std::string_view("Parado") : view.status;
        const std::uint32_t colour = status.starts_with("Saída") ? COLOUR_WARNING : COLOUR_DIM_TEXT;
        push_text(batch, atlas, x, y, TEXT_NORMAL, status, colour);
        return y + 49.3f;
    }
    const MachineJobStatus& job = *view.job;
    // The job's remaining time is as of the view's arrival, so the time since then is subtracted,
    // floored at zero, to keep the countdown running between updates: 12 s remaining on a view
    // that arrived 5 s ago shows 7 s.
    const double since = seconds_between(view.arrival, state.clock());
    const float remaining = std::max(job.remaining - static_cast<float>(since), 0.0f);
    push_text(batch, atlas, x, y, TEXT_NORMAL,
              fmt::format("{}: {} un., qualidade {} — {:.0f} s", recipe_name(state, job.recipe), job.qty, job.quality,
                          remaining),
              COLOUR_GOOD);
    y += 31.3f;
    // The share of the current batch done: a 20 s batch with 7 s left fills 0.65 of the bar. A
    // zero batch time shows full instead of dividing by zero, and the clamp below keeps a
    // remaining time longer than the batch from giving a negative width.
    const float progress = job.per_batch > 0.0f ? 1.0f - remaining / job.per_batch : 1.0f;
    push_rect(batch, atlas, x, y, STORE_WIDTH, 10.0f, COLOUR_PROGRESS_TRACK);
    push_rect(batch, atlas, x, y, STORE_WIDTH * std::clamp(progress, 0.0f, 1.0f), 10.0f, COLOUR_KILN_FILL);
    return y + 18.0f;
}

}  // namespace

// Formats each input as count and display name, then joins them: inputs of 3 and 1 give "3 A + 1
// B". A recipe with no inputs gives an empty string.
std::string recipe_inputs_text(const RecipeDef& recipe, std::span<const std::string> item_names) {
    std::vector<std::string> inputs;
    inputs.reserve(recipe.inputs.size());
    for (const ItemCount& input : recipe.inputs) {
        inputs.push_back(fmt::format("{} {}", input.count, item_display_name(item_names, input.item)));
    }
    return fmt::format("{}", fmt::join(inputs, " + "));
}

void draw_kiln_panel(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, UiState& ui,
                     const HudFrame& frame) {
    const float x = (frame.width - VIEW_WIDTH) / 2.0f;
    const float top = (frame.height - CONTAINER_VIEW_HEIGHT) / 2.0f;
    // The inventory side writes the inventory hover; the kiln side below writes the input and
    // output hovers.
    ui.hovered_inventory_slot = draw_inventory_side(batch, atlas, state, x, top, frame);

    const float x2 = x + CONTAINER_SIDE_OFFSET;
    push_rect(batch, atlas, x2, top, KILN_SIDE_WIDTH, CONTAINER_VIEW_HEIGHT, COLOUR_PANEL_BACKGROUND);
    // kiln_view is dereferenced without a check; draw_panel calls this only when it is set.
    const PieceDef* kiln = kiln_type(state, *ui.kiln_view);
    push_text(batch, atlas, x2 + 24.0f, top + 18.0f, TEXT_TITLE, kiln ? std::string_view(kiln->name) : "Máquina",
              COLOUR_TEXT);
    // Until the server's view of this kiln arrives, it is opening.
    if (!state.machine_view || state.machine_view->piece_id != *ui.kiln_view) {
        push_text(batch, atlas, x2 + 24.0f, top + 80.0f, TEXT_NORMAL, "Abrindo…", COLOUR_DIM_TEXT);
        return;
    }
    const MachineView& view = *state.machine_view;
    // The recipe list starts 76 below the top, and an 8-pixel gap follows it before the job line.
    float y = draw_kiln_recipes(batch, atlas, state, kiln, x2 + 24.0f, top + 76.0f);
    y += 8.0f;
    y = draw_kiln_job(batch, atlas, state, view, x2 + 24.0f, y);

    push_text(batch, atlas, x2 + 24.0f, y, TEXT_NORMAL, "Entrada", COLOUR_TEXT);
    y += 31.3f;
    ui.hovered_input_slot = draw_slot_grid(batch, atlas, state.item_names, view.input,
                                           {x2 + 24.0f, y, STORE_WIDTH, 1, view.input.size()}, frame);
    // Advances past the grid: four input slots move y by 4 x 34 + 12 = 148.
    y += static_cast<float>(view.input.size()) * SLOT_ROW_PITCH + 12.0f;
    push_text(batch, atlas, x2 + 24.0f, y, TEXT_NORMAL, "Pronto", COLOUR_TEXT);
    y += 31.3f;
    ui.hovered_output_slot = draw_slot_grid(batch, atlas, state.item_names, view.output,
                                            {x2 + 24.0f, y, STORE_WIDTH, 1, view.output.size()}, frame);

    const float bottom = top + CONTAINER_VIEW_HEIGHT;
    // The help lines sit under the inventory side (x, not x2), measured up from the shared bottom
    // edge.
    push_text(batch, atlas, x + 24.0f, bottom - 50.8f, TEXT_SMALL,
              "Clique numa pilha do inventário para pôr na entrada; na entrada para tirar; em Pronto para pegar.",
              COLOUR_DIM_TEXT);
    push_text(batch, atlas, x + 24.0f, bottom - 30.0f, TEXT_SMALL,
              "O forno só trabalha com o lote do dono carregado.      E / Esc: fechar", COLOUR_DIM_TEXT);
}

}  // namespace ilvo
