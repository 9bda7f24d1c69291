#pragma once
// Where the selected piece would go on the own plot, and whether the server
// would build it there: the placement rule of the server run against the
// client's copy of the plot's pieces, then reach and materials.

#include <span>
#include <string>
#include <vector>

#include "hud/ui_state.h"
#include "scene/geometry.h"
#include "session/client_state.h"

namespace ilvo {

// The ghost's hit points and quality; it is never stored.
constexpr float GHOST_HP = 1.0f;
constexpr std::uint8_t GHOST_QUALITY = 50;
// The ray meets the level's plane at most this far away; else the aim is ahead.
constexpr float AIM_PLANE_DISTANCE = 13.0f;
constexpr float AIM_AHEAD_DISTANCE = 4.0f;
// The aim point may stray this far past the plot's edges.
constexpr float PLOT_EDGE_TOLERANCE = 0.5f;

inline constexpr std::string_view OUTSIDE_OWN_PLOT = "Só dá para construir no seu lote";
inline constexpr std::string_view OUT_OF_BUILD_REACH = "Longe demais para construir aí";

// The level under the eye plus the offset, within 0 to 3.
std::uint8_t preview_level(float eye_y, std::int8_t level_offset);

// World (x, z) where the view meets the level's plane, or 4 m ahead.
Vec2 aim_point(const Vec3& eye, const Vec3& direction, std::uint8_t level);

// "{count} {name}" for every cost entry the own inventory lacks.
std::vector<std::string> material_lines(std::span<const ItemCount> cost, const ClientState& state);

// None outside build mode, without a valid selection or without an own plot.
BuildPreview compute_build_preview(const UiState& ui, const ClientState& state, const Vec3& eye, const Vec3& direction);

}  // namespace ilvo
