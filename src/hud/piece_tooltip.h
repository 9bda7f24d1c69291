#pragma once
// The heads-up display's line about the piece under the crosshair: its
// name, wear and quality, and what the player may do with it.

#include <optional>
#include <string>

#include "construction/placed_piece.h"
#include "session/client_state.h"

namespace ilvo {

// None for a piece type outside the catalogue.
std::optional<std::string> piece_tooltip(const ClientState& state, std::uint16_t plot, bool build_mode,
                                         const PlacedPiece& piece);

}  // namespace ilvo
