/*
 * Builds the crosshair line for a placed piece from its catalogue entry: name, HP percent and
 * quality. An E action is put in front for kilns anywhere and for chests on the own plot.
 * Dismantle and repair hints follow only on the own plot.
 */
#include "hud/piece_tooltip.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// False when own_plot_slot gives none, so a player without a plot owns nothing.
bool own_plot(const ClientState& state, std::uint16_t plot) {
    const std::optional<std::uint16_t> own = own_plot_slot(state);
    return own && *own == plot;
}

}  // namespace

std::optional<std::string> piece_tooltip(const ClientState& state, std::uint16_t plot, bool build_mode,
                                         const PlacedPiece& piece) {
    if (piece.type >= state.pieces.pieces.size()) return std::nullopt;
    const PieceDef& def = state.pieces.pieces[piece.type];
    const bool own = own_plot(state, plot);
    const std::uint8_t percent = hp_percent(state.pieces, piece);

    std::string text = fmt::format("{} · {}% · qualidade {}", def.name, percent, piece.quality);
    // A chest opens only on the own plot, while a kiln offers use on any plot; the two kinds never
    // both apply.
    if (def.kind == PieceKind::chest && own) text = fmt::format("[E] Abrir baú · {}", text);
    if (def.kind == PieceKind::kiln) text = fmt::format("[E] Usar · {}", text);
    if (own) {
        if (build_mode) text += "   [Botão direito] desmontar";
        // The repair hint shows below full HP whether or not build mode is on.
        if (percent < 100) text += "   [T] reparar";
    }
    return text;
}

}  // namespace ilvo
