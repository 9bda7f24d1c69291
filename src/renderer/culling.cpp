/*
 * Sorts each frame's draws into the main, depth and per-cascade shadow lists. A draw is dropped
 * when its material is unknown or its box lies past the draw distance. Visible opaque draws also
 * go to the depth list. A shadow caster enters a cascade or its kept volume only when that frustum
 * holds its box and its shadow can still land in the camera's view.
 */
#include "renderer/culling.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

float squared_distance_to_box(Vec3 p, const Aabb& box) {
    // Clamping each coordinate gives the box point nearest p; a point inside the box is its own
    // nearest, so its distance is 0.
    const Vec3 nearest{std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
                       std::clamp(p.z, box.min.z, box.max.z)};
    const Vec3 d = nearest - p;
    return dot(d, d);
}

}  // namespace

bool beyond_draw_distance(Vec3 camera_position, const Aabb& box) {
    // Both sides are squared, so no square root is taken: a box 700 m away gives 490000 > 422500
    // and is culled.
    return squared_distance_to_box(camera_position, box) > DRAW_DISTANCE * DRAW_DISTANCE;
}

bool shadow_may_reach(const FrustumPlanes& view, const Aabb& box, Vec3 away_from_sun, float reach) {
    for (const Plane& p : view) {
        // The box corner farthest along the plane's normal: if even that corner is outside by more
        // than reach, the whole box is.
        const float x = p[0] >= 0.0f ? box.max.x : box.min.x;
        const float y = p[1] >= 0.0f ? box.max.y : box.min.y;
        const float z = p[2] >= 0.0f ? box.max.z : box.min.z;
        const float inside = p[0] * x + p[1] * y + p[2] * z + p[3];
        // The planes need not be normalized, so reach is scaled by the normal's length to match
        // the units of inside.
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float towards = p[0] * away_from_sun.x + p[1] * away_from_sun.y + p[2] * away_from_sun.z;
        // A box is culled only when it lies beyond reach outside this plane and sweeping it away
        // from the sun never moves it toward the inside.
        if (inside < -reach * length && towards <= 0.0f) return false;
    }
    return true;
}

void cull_draws(const DrawSource& source, const CullView& view, DrawLists& lists) {
    lists.main.clear();
    lists.depth.clear();
    for (std::vector<std::uint32_t>& cascade : lists.cascades) cascade.clear();
    for (std::vector<std::uint32_t>& cascade : lists.kept_cascades) cascade.clear();

    const std::uint32_t count = source.count();
    for (std::uint32_t index = 0; index < count; ++index) {
        const SceneDraw& draw = source.draw(index);
        const SceneMaterial* material = source.material_of(draw);
        if (material == nullptr) continue;
        if (beyond_draw_distance(view.camera_position, draw.world_bounds)) continue;
        const bool blended = material->alpha_mode == AlphaMode::blend;
        if (aabb_in_frustum(view.view, draw.world_bounds)) {
            lists.main.push_back(index);
            if (!blended) lists.depth.push_back(index);
        }
        if (draw.no_shadow != 0 || blended) continue;
        // Each cascade's two volumes share the reach test, which uses cascade c's own reach.
        for (std::uint32_t c = 0; c < CASCADE_COUNT; ++c) {
            const bool in_cascade = aabb_in_frustum(view.cascades[c], draw.world_bounds);
            const bool in_kept = aabb_in_frustum(view.kept_cascades[c], draw.world_bounds);
            if ((!in_cascade && !in_kept) ||
                !shadow_may_reach(view.view, draw.world_bounds, view.away_from_sun, view.shadow_reach[c])) {
                continue;
            }
            if (in_cascade) lists.cascades[c].push_back(index);
            if (in_kept) lists.kept_cascades[c].push_back(index);
        }
    }
}

}  // namespace ilvo
