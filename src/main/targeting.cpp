/*
 * Finds what the view ray hits first by testing four kinds of candidates in turn and keeping the
 * nearest hit, then refreshes the look target and build preview in the UI state. Each test first
 * skips candidates by horizontal distance, then intersects the ray with a sphere or a box. Nearest
 * replaces its hit only with a strictly closer one, so on equal distances the kind tested earlier
 * stays.
 */
#include "main/targeting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "construction/piece_geometry.h"
#include "main/build_preview.h"

namespace ilvo {
namespace {

// A node's hit sphere has three quarters of its radius and is centred at 40% of its size above the
// ground.
constexpr float NODE_RADIUS_SHARE = 0.75f;
constexpr float NODE_HEIGHT_SHARE = 0.4f;
constexpr float GROUND_ITEM_RADIUS_SQUARED = 0.2025f;  // 0.45 m
constexpr float GROUND_ITEM_LIFT = 0.2f;
constexpr float PLAYER_RADIUS_SQUARED = 0.2025f;
constexpr float PLAYER_DROP = 0.6f;  // below the eye
// Half a plot's side: the pieces of a plot are culled by distance to its centre, which is the plot
// origin plus 20 m on x and z.
constexpr float PLOT_HALF = 20.0f;

// The best candidate so far; a later one needs a strictly smaller distance.
struct Nearest {
    LookTarget target;
    float t = 0.0f;

    void offer(float candidate_t, LookTarget candidate) {
        if (std::holds_alternative<std::monostate>(target) || candidate_t < t) {
            target = candidate;
            t = candidate_t;
        }
    }
};

void test_nodes(Nearest& best, const SceneLayout& scene, const Vec3& eye, const Vec3& direction) {
    for (std::uint32_t i = 0; i < scene.node_spots.size(); ++i) {
        const NodeSpot& spot = scene.node_spots[i];
        const Vec3 centre{spot.x, NODE_HEIGHT_SHARE * spot.size, spot.z};
        // Cheap cull before the ray test: a node of radius 2 is skipped when it is more than 4 m
        // (2 + 2.2 - 0.2) away horizontally.
        if (horizontal_distance(eye, centre) > spot.radius + NODE_FILTER_MARGIN - NODE_FILTER_SLACK) continue;
        // Example: radius 1 gives 0.75, which the floor raises to 0.9.
        const float radius = std::max(NODE_RADIUS_SHARE * spot.radius, NODE_MIN_RADIUS);
        const std::optional<float> t = ray_sphere(eye, direction, centre, radius * radius);
        // Hits behind the eye (t <= 0) and hits beyond NODE_RANGE are dropped; i names the node by
        // its index in scene.node_spots.
        if (t && *t > 0.0f && *t < NODE_RANGE) best.offer(*t, NodeTarget{spot.kind, i});
    }
}

void test_ground_items(Nearest& best, const ClientState& state, const Vec3& eye, const Vec3& direction) {
    for (const auto& [id, item] : state.ground_items) {
        const Vec3 centre{item.x, item.y + GROUND_ITEM_LIFT, item.z};
        if (horizontal_distance(eye, centre) > GROUND_ITEM_FILTER) continue;
        const std::optional<float> t = ray_sphere(eye, direction, centre, GROUND_ITEM_RADIUS_SQUARED);
        if (t && *t > 0.0f) best.offer(*t, GroundItemTarget{id});
    }
}

void test_pieces(Nearest& best, const UiState& ui, const ClientState& state, const Vec3& eye, const Vec3& direction) {
    const float range = ui.build_mode ? PIECE_RANGE_BUILDING : PIECE_RANGE;
    for (const auto& [plot, pieces] : state.plot_pieces) {
        // A plot whose origin is not known is placed at the default PlotCorner instead of being
        // skipped.
        const PlotCorner origin = plot < state.plot_origins.size() ? state.plot_origins[plot] : PlotCorner{};
        const Vec3 centre{origin.x + PLOT_HALF, 0.0f, origin.z + PLOT_HALF};
        if (horizontal_distance(eye, centre) > PLOT_FILTER) continue;
        for (const auto& [id, piece] : pieces) {
            if (piece.type >= state.pieces.pieces.size()) continue;
            const Aabb box = piece_preview_bounds(state.pieces.pieces[piece.type], piece, origin.x, origin.z);
            // ray_box already applies the range and returns no negative distance, so no further
            // check is needed here.
            if (const std::optional<float> t = ray_box(eye, direction, box, range)) {
                best.offer(*t, PieceTarget{plot, id});
            }
        }
    }
}

void test_players(Nearest& best, const ClientState& state, const Vec3& eye, const Vec3& direction) {
    for (const auto& [slot, player] : state.remote_players) {
        if (!player.has_pose) continue;
        const Vec3 centre{player.pose.x, player.pose.y - PLAYER_DROP, player.pose.z};
        const std::optional<float> t = ray_sphere(eye, direction, centre, PLAYER_RADIUS_SQUARED);
        if (t && *t > 0.0f && *t < PLAYER_RANGE) best.offer(*t, PlayerTarget{slot});
    }
}

}  // namespace

std::optional<float> ray_sphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius_squared) {
    const Vec3 o = origin - centre;
    const float b = dot(direction, o);
    // With a unit direction the hit distances solve t² + 2bt + (o·o - r²) = 0; c is a quarter of
    // the discriminant, and c < 0 means the line misses the sphere.
    const float c = b * b - (dot(o, o) - radius_squared);
    if (c < 0.0f) return std::nullopt;
    // The smaller root is where the ray enters the sphere. Example: eye at the origin, centre 5 m
    // straight ahead, r² = 1: b = -5, c = 1, t = 4. From inside the sphere this root is negative,
    // which the callers' t > 0 check drops.
    return -b - std::sqrt(c);
}

std::optional<float> ray_box(const Vec3& origin, const Vec3& direction, const Aabb& box, float range) {
    const auto slab = [](float low, float high, float from, float step) {
        // A ray parallel to the slab is inside it for every t or for none; on
        // its face (low - from = 0) the division would give 0/0.
        constexpr float INF = std::numeric_limits<float>::infinity();
        if (step == 0.0f) return from >= low && from <= high ? std::pair{-INF, INF} : std::pair{INF, -INF};
        const float t1 = (low - from) / step;
        const float t2 = (high - from) / step;
        // A negative step swaps entry and exit, so each slab yields an ordered interval.
        return std::pair{std::min(t1, t2), std::max(t1, t2)};
    };
    const auto [x_in, x_out] = slab(box.min.x, box.max.x, origin.x, direction.x);
    const auto [y_in, y_out] = slab(box.min.y, box.max.y, origin.y, direction.y);
    const auto [z_in, z_out] = slab(box.min.z, box.max.z, origin.z, direction.z);
    // The ray is in the box where all three slab intervals overlap; clamping near at 0 gives 0
    // from inside the box and ignores the part behind the eye.
    const float near = std::max({x_in, y_in, z_in, 0.0f});
    const float far = std::min({x_out, y_out, z_out});
    // Example: x from 2 to 3, ray along +x from 0 with y and z inside the box: near 2, far 3, a
    // hit at 2 whenever range > 2.
    if (far >= near && near < range) return near;
    return std::nullopt;
}

LookTarget find_look_target(const UiState& ui, const SceneLayout& scene, const ClientState& state, const Vec3& eye,
                            const Vec3& direction) {
    Nearest best;
    test_nodes(best, scene, eye, direction);
    test_ground_items(best, state, eye, direction);
    test_pieces(best, ui, state, eye, direction);
    test_players(best, state, eye, direction);
    return best.target;
}

void update_targeting(UiState& ui, const SceneLayout& scene, const ClientState& state, const Vec3& eye,
                      const Vec3& direction) {
    // Outside the game both are cleared, so no earlier target or preview stays set.
    if (state.phase != SessionPhase::InGame) {
        ui.look_target = std::monostate{};
        ui.build_preview = BuildPreview{};
        return;
    }
    ui.look_target = find_look_target(ui, scene, state, eye, direction);
    ui.build_preview = compute_build_preview(ui, state, eye, direction);
}

}  // namespace ilvo
