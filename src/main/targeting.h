#pragma once
// What the crosshair points at: the nearest resource node, ground item,
// building piece or player along the view ray, and in build mode the build
// preview. Once per online frame, after the network and the fixed steps.

#include <optional>

#include "hud/ui_state.h"
#include "scene/geometry.h"
#include "scene/layout.h"
#include "session/client_state.h"

namespace ilvo {

constexpr float NODE_FILTER_MARGIN = 2.2f;
constexpr float NODE_FILTER_SLACK = 0.2f;
constexpr float NODE_MIN_RADIUS = 0.9f;
constexpr float NODE_RANGE = 6.0f;
constexpr float GROUND_ITEM_FILTER = 2.5f;
constexpr float PIECE_RANGE_BUILDING = 9.0f;
constexpr float PIECE_RANGE = 4.0f;
constexpr float PLOT_FILTER = 40.0f;
constexpr float PLAYER_RANGE = 4.0f;

// Ray distance t of the first hit of the ray from `origin` along the unit
// `direction` with the sphere, or none when it misses. t may be negative.
std::optional<float> ray_sphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius_squared);

// Distance at which the ray enters the box (0 when it starts inside), or
// none when it misses it; only entries nearer than `range` count.
std::optional<float> ray_box(const Vec3& origin, const Vec3& direction, const Aabb& box, float range);

// The nearest candidate along the ray; on equal distances the earlier kind
// wins (nodes, ground items, pieces, players).
LookTarget find_look_target(const UiState& ui, const SceneLayout& scene, const ClientState& state, const Vec3& eye,
                            const Vec3& direction);

// Sets the look target and the build preview; both are none before Welcome.
void update_targeting(UiState& ui, const SceneLayout& scene, const ClientState& state, const Vec3& eye,
                      const Vec3& direction);

}  // namespace ilvo
