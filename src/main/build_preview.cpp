/*
 * Computes the client's build-mode ghost. From the eye height and the UI level offset it picks a
 * level. It intersects the view ray with that level's plane to find an aim point, then snaps the
 * point to a cell of the player's own plot. `refusal` then runs its checks in a fixed order:
 * inside the plot, placement against the plot's pieces, horizontal reach, and materials held. The
 * first check that fails becomes the preview's text; otherwise the preview is valid.
 */
#include "main/build_preview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numeric.h"
#include "construction/piece_geometry.h"
#include "construction/piece_reach.h"
#include "construction/placement.h"
#include "items/material_lines.h"
#include "sim/movement.h"

namespace ilvo {
namespace {

constexpr float MIN_PLANE_SLOPE = 0.001f;

// The tolerance lets aims just beyond the grid's edges still count as inside.
bool inside_plot(float local_x, float local_z) {
    constexpr float low = -PLOT_EDGE_TOLERANCE;
    constexpr float high = static_cast<float>(PLOT_GRID_MAX) + PLOT_EDGE_TOLERANCE;
    return local_x >= low && local_x <= high && local_z >= low && local_z <= high;
}

// Copies the plot's pieces out of their id map. A plot with no entry gives an empty list.
std::vector<PlacedPiece> own_plot_pieces(const ClientState& state, std::uint16_t plot) {
    std::vector<PlacedPiece> pieces;
    const auto found = state.plot_pieces.find(plot);
    if (found == state.plot_pieces.end()) return pieces;
    pieces.reserve(found->second.size());
    for (const auto& [id, piece] : found->second) pieces.push_back(piece);
    return pieces;
}

// The first reason the server would refuse the ghost, or none.
std::optional<std::string> refusal(const ClientState& state, const PlacedPiece& ghost, std::uint16_t plot,
                                   const PlotCorner& corner, Vec2 local, const Vec3& eye) {
    if (!inside_plot(local.x, local.y)) return std::string(OUTSIDE_OWN_PLOT);
    const std::vector<PlacedPiece> pieces = own_plot_pieces(state, plot);
    if (Status placement = validate_placement(state.pieces, pieces, ghost); !placement) return placement.error();
    // The eye's height plays no part: only the horizontal reach is checked here.
    if (!piece_within(ghost, corner, eye, PIECE_REACH, std::numeric_limits<float>::infinity())) {
        return std::string(OUT_OF_BUILD_REACH);
    }
    // `ghost.type` comes from `selected_piece`, which `compute_build_preview` has already bounded
    // by the piece list.
    const std::vector<std::string> lines = material_lines(state.pieces.pieces[ghost.type].cost, state);
    if (!lines.empty()) return fmt::format("Faltam: {}", join_lines(lines));
    return std::nullopt;
}

}  // namespace

std::uint8_t preview_level(float eye_y, std::int8_t level_offset) {
    // Subtracting `EYE_HEIGHT` gives the feet. The 0.5 lets feet up to half a unit below a level's
    // floor count as standing on that level.
    const float under_eye = std::floor((eye_y - EYE_HEIGHT + 0.5f) / LEVEL_HEIGHT);
    // The saturating cast keeps NaN and huge values inside int32. The offset is then added in 64
    // bits and clamped to 0..MAX_LEVELS − 1.
    const std::int64_t level = static_cast<std::int64_t>(saturating_cast<std::int32_t>(under_eye)) + level_offset;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, MAX_LEVELS - 1));
}

Vec2 aim_point(const Vec3& eye, const Vec3& direction, std::uint8_t level) {
    // A near-level gaze is skipped, which avoids dividing by a tiny y.
    if (std::fabs(direction.y) > MIN_PLANE_SLOPE) {
        const float s = (LEVEL_HEIGHT * static_cast<float>(level) - eye.y) / direction.y;
        // Only a plane hit in front of the eye and closer than `AIM_PLANE_DISTANCE` along the
        // direction is used.
        if (s > 0.0f && s < AIM_PLANE_DISTANCE) return Vec2{eye.x + s * direction.x, eye.z + s * direction.z};
    }
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // A gaze straight up or down has no horizontal part, so it aims at the eye's own column.
    if (length == 0.0f) return Vec2{eye.x, eye.z};
    return Vec2{eye.x + AIM_AHEAD_DISTANCE * (direction.x / length),
                eye.z + AIM_AHEAD_DISTANCE * (direction.z / length)};
}

std::vector<std::string> material_lines(std::span<const ItemCount> cost, const ClientState& state) {
    return missing_material_lines(cost, state.inventory, state.item_names);
}

BuildPreview compute_build_preview(const UiState& ui, const ClientState& state, const Vec3& eye,
                                   const Vec3& direction) {
    // Bounding `selected_piece` here keeps the indexing below and in `refusal` in range.
    if (!ui.build_mode || ui.selected_piece >= state.pieces.pieces.size()) return {};
    const std::optional<std::uint16_t> plot = own_plot_slot(state);
    if (!plot) return {};
    const PlotCorner& corner = state.plot_origins[*plot];
    const PieceDef& def = state.pieces.pieces[ui.selected_piece];

    const std::uint8_t level = preview_level(eye.y, ui.level_offset);
    const Vec2 aim = aim_point(eye, direction, level);
    // Local coordinates are taken from the plot corner. The Vec2 `y` holds the world z.
    const Vec2 local{aim.x - corner.x, aim.y - corner.z};
    const PlotCell cell = plot_cell(def.kind, local.x, local.y, ui.rotation);

    BuildPreview preview;
    preview.plot = *plot;
    // The id, hp and quality are fixed ghost values, because this piece is only shown, never
    // placed.
    preview.ghost = PlacedPiece{.id = 0,
                                .hp = GHOST_HP,
                                .type = ui.selected_piece,
                                .ax = cell.ax,
                                .az = cell.az,
                                .level = level,
                                .rot = cell.rot,
                                .quality = GHOST_QUALITY};
    if (std::optional<std::string> refused = refusal(state, preview.ghost, *plot, corner, local, eye)) {
        preview.state = PreviewState::refused;
        preview.refusal = std::move(*refused);
    } else {
        preview.state = PreviewState::valid;
    }
    return preview;
}

}  // namespace ilvo
