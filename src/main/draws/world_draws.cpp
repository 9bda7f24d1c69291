/*
 * Turns replicated state into scene draws: dropped items as one prop each with a fixed turn per
 * id, plot pieces placed from their plot's corner and shaded by their remaining hit points, and
 * the build ghost tinted by whether it is valid. Each add_ function only appends to the frame's
 * draw list and changes no state.
 */
#include "main/draws/world_draws.h"

#include "construction/piece_geometry.h"
#include "main/draws/mat4_ops.h"
#include "scene/instancing.h"

#include <algorithm>

namespace ilvo {

float dropped_item_angle(std::uint32_t id) {
    // The unsigned product wraps modulo 2^32; id 1 gives 241 degrees and id 0 gives 0.
    const std::uint32_t degrees = (id * 0x9E3779B1u) % 360u;
    return static_cast<float>(degrees) * DEGREES_TO_RADIANS;
}

Mat4 dropped_item_matrix(std::uint32_t id, Vec3 position) {
    // With post-multiplying steps the model is scaled first, then turned about its own origin,
    // then moved to the item.
    const Mat4 placed = mat4_translate(IDENTITY_MAT4, position);
    const Mat4 turned = mat4_rotate(placed, dropped_item_angle(id), {0.0f, 1.0f, 0.0f});
    return mat4_scale(turned, {DROPPED_ITEM_SCALE, DROPPED_ITEM_SCALE, DROPPED_ITEM_SCALE});
}

float piece_brightness(const PieceDef& def, const PlacedPiece& piece) {
    const float share = piece.hp / piece_max_hp(def, piece);
    // The share is clamped to 0 to 1 and mapped onto 0.55 to 1.0: half the hit points gives 0.775.
    return std::min(1.0f, std::max(0.0f, share)) * 0.45f + 0.55f;
}

const Rgba& ghost_colour(bool valid) { return valid ? GHOST_VALID_COLOUR : GHOST_REFUSED_COLOUR; }

PlotCorner plot_origin(const ClientState& state, std::uint16_t plot) {
    // Guards the index, so a plot slot past the received table still yields a corner.
    if (plot >= state.plot_origins.size()) return {};
    return state.plot_origins[plot];
}

void add_dropped_items(const Scene& scene, const ClientState& state, std::vector<SceneDraw>& draws) {
    for (const auto& [id, item] : state.ground_items) {
        instance_model(scene, DROPPED_ITEM_MODEL, dropped_item_matrix(id, {item.x, item.y, item.z}), draws);
    }
}

void add_plot_pieces(const Scene& scene, const ClientState& state, std::vector<SceneDraw>& draws) {
    const std::vector<PieceDef>& catalogue = state.pieces.pieces;
    for (const auto& [plot, pieces] : state.plot_pieces) {
        const PlotCorner origin = plot_origin(state, plot);
        for (const auto& [id, piece] : pieces) {
            // Skips types past the catalogue so the index below stays in range.
            if (piece.type >= catalogue.size()) continue;
            const PieceDef& def = catalogue[piece.type];
            instance_piece_mesh(scene, def.kind, def.material, piece_matrix(origin.x, origin.z, piece),
                                piece_brightness(def, piece), std::nullopt, draws);
        }
    }
}

void add_build_ghost(const Scene& scene, const ClientState& state, const PlacedPiece& ghost, std::uint16_t plot,
                     bool valid, std::vector<SceneDraw>& draws) {
    const std::vector<PieceDef>& catalogue = state.pieces.pieces;
    if (ghost.type >= catalogue.size()) return;
    const PieceDef& def = catalogue[ghost.type];
    const PlotCorner origin = plot_origin(state, plot);
    // The ghost is drawn at full brightness with the validity colour passed as its tint.
    instance_piece_mesh(scene, def.kind, def.material, piece_matrix(origin.x, origin.z, ghost), 1.0f,
                        ghost_colour(valid), draws);
}

}  // namespace ilvo
