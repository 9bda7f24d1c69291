#pragma once
// The per-frame draws of what the server replicates besides players: every
// known dropped item as a cardboard box, the pieces of the loaded plots
// darkened by their wear, and the translucent ghost of the build preview.

#include "construction/placed_piece.h"
#include "scene/geometry.h"
#include "scene/render_data.h"
#include "scene/scene.h"
#include "session/client_state.h"

#include <cstdint>
#include <vector>

namespace ilvo {

// Every dropped item, whatever it is, is drawn as this prop.
inline constexpr std::string_view DROPPED_ITEM_MODEL = "cardboard_box_01";
constexpr float DROPPED_ITEM_SCALE = 0.7f;

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

constexpr Rgba GHOST_VALID_COLOUR{0.10f, 0.85f, 0.20f, 0.55f};
constexpr Rgba GHOST_REFUSED_COLOUR{0.95f, 0.12f, 0.08f, 0.55f};

// A fixed turn per item id, so a heap of drops does not line up:
// (id x 0x9E3779B1 mod 2^32) mod 360 degrees, in radians.
float dropped_item_angle(std::uint32_t id);

// Moved to the item, turned by its angle about +Y, scaled to 0.7.
Mat4 dropped_item_matrix(std::uint32_t id, Vec3 position);

// 1.0 at full hit points for the piece's quality, 0.55 when ruined.
float piece_brightness(const PieceDef& def, const PlacedPiece& piece);

const Rgba& ghost_colour(bool valid);

// The plot's corner from the client's table; (0, 0) outside it.
PlotCorner plot_origin(const ClientState& state, std::uint16_t plot);

void add_dropped_items(const Scene& scene, const ClientState& state, std::vector<SceneDraw>& draws);

// Pieces whose type the received catalogue lacks are skipped; before the
// catalogue arrives nothing is drawn.
void add_plot_pieces(const Scene& scene, const ClientState& state, std::vector<SceneDraw>& draws);

// The preview's piece on `plot`, green when `valid`, red when refused.
void add_build_ghost(const Scene& scene, const ClientState& state, const PlacedPiece& ghost, std::uint16_t plot,
                     bool valid, std::vector<SceneDraw>& draws);

}  // namespace ilvo
