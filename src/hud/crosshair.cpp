/*
 * Draws the crosshair dot and, under it, a prompt for what the player looks at. look_prompt visits
 * ui.look_target with PromptOf, which gives a prompt for each target kind. It gives none when the
 * kind, or the looked-up item or piece, is not in the client state. The prompt box is sized from
 * the measured text so that it stays centred under the crosshair.
 */
#include "hud/crosshair.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "hud/piece_tooltip.h"
#include "items/item_catalog.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

// The strings follow NodeKind's order, since the kind's value picks the entry.
constexpr std::array<std::string_view, 4> NODE_PROMPTS = {"[E] Vasculhar o entulho", "[E] Extrair argila",
                                                          "[E] Quebrar pedra", "[E] Cortar madeira"};

struct PromptOf {
    const UiState& ui;
    const ClientState& state;

    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }

    std::optional<std::string> operator()(const NodeTarget& node) const {
        const auto kind = static_cast<std::size_t>(node.kind);
        // A kind past the end of the table gives no prompt rather than reading out of range.
        if (kind >= NODE_PROMPTS.size()) return std::nullopt;
        return std::string(NODE_PROMPTS[kind]);
    }

    std::optional<std::string> operator()(const GroundItemTarget& target) const {
        const auto found = state.ground_items.find(target.id);
        if (found == state.ground_items.end()) return std::nullopt;
        const GroundItem& item = found->second;
        return fmt::format("[E] Pegar: {} x{} · qualidade {}", item_display_name(state.item_names, item.item), item.qty,
                           item.quality);
    }

    std::optional<std::string> operator()(const PieceTarget& target) const {
        // The piece is found first by plot and then by id; if either is missing, there is no
        // prompt.
        const auto plot = state.plot_pieces.find(target.plot);
        if (plot == state.plot_pieces.end()) return std::nullopt;
        const auto piece = plot->second.find(target.id);
        if (piece == plot->second.end()) return std::nullopt;
        return piece_tooltip(state, target.plot, ui.build_mode, piece->second);
    }

    std::optional<std::string> operator()(const PlayerTarget& target) const {
        // An unknown player slot is shown as "?".
        return fmt::format("{}      [G] ensinar      [P] permitir / proibir usar suas máquinas",
                           player_name(state, target.slot).value_or("?"));
    }
};

}  // namespace

std::optional<std::string> look_prompt(const UiState& ui, const ClientState& state) {
    return std::visit(PromptOf{ui, state}, ui.look_target);
}

void draw_crosshair(UiBatch& batch, const GlyphAtlas& atlas, const UiState& ui, const ClientState& state,
                    const HudFrame& frame) {
    const float cx = frame.width / 2.0f;
    const float cy = frame.height / 2.0f;
    // A 4×4 dot in the text colour sits on an 8×8 backing, both centred on the frame.
    push_rect(batch, atlas, cx - 4.0f, cy - 4.0f, 8.0f, 8.0f, COLOUR_CROSSHAIR_BACKING);
    push_rect(batch, atlas, cx - 2.0f, cy - 2.0f, 4.0f, 4.0f, COLOUR_TEXT);
    const std::optional<std::string> prompt = look_prompt(ui, state);
    if (!prompt) return;
    const float w = measure_text(atlas, TEXT_NORMAL, *prompt);
    // The box is 14 px wider than the text on each side.
    push_rect(batch, atlas, cx - w / 2.0f - 14.0f, cy + 30.0f, w + 28.0f, 35.3f, COLOUR_PROMPT_BOX);
    push_text(batch, atlas, cx - w / 2.0f, cy + 36.0f, TEXT_NORMAL, *prompt, COLOUR_TEXT);
}

}  // namespace ilvo
