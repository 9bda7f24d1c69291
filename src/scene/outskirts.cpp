/*
 * Scatters resource sites around the city from a stream with a constant seed; the order and count
 * of next_f32 calls decide every later site. Of 160 attempts the first 80 are clay deposits, added
 * as clay mounds, and the rest are stone clusters of boulders with one collider box. Each attempt
 * tries up to 80 positions, checked by site_is_free against building footprints, the spots made so
 * far, the scene's spots and the mounds. Boulders gather in one builder flushed every 12 clusters
 * and at the end; the new spots are returned in order.
 */
#include "scene/outskirts.h"

#include "common/numeric.h"
#include "scene/clearance.h"
#include "scene/mesh_builder.h"
#include "scene/random.h"
#include "scene/zone.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr int ATTEMPTS = 160;
constexpr int CLAY_ATTEMPTS = 80;
constexpr int TRIES = 80;
constexpr float CITY_HALF = 375.0f;
constexpr int CLUSTERS_PER_DRAW = 12;

bool site_is_free(const Scene& scene, const std::vector<NodeSpot>& made, const std::vector<Mound>& mounds, float x,
                  float z, float radius) {
    // A 3 m margin on top of the radius.
    const float c = radius + 3.0f;
    // The site must lie outside the city square on at least one axis: radius 2 gives c = 5, so |x|
    // or |z| must reach 380.
    if (!(std::fabs(x) >= c + CITY_HALF || std::fabs(z) >= c + CITY_HALF)) return false;
    if (near_a_footprint(scene.footprints, x, z, c)) return false;
    if (!clear_of_spots(made, x, z, c) || !clear_of_spots(scene.node_spots, x, z, c)) return false;
    // The mounds include clay mounds added earlier in this build, as the caller's vector grows in
    // place.
    return std::all_of(mounds.begin(), mounds.end(),
                       [&](const Mound& m) { return plane_distance(x, z, m.x, m.z) > (m.radius + radius) + 3.0f; });
}

// Boulders of a stone cluster into the rock builder; returns the cluster's height.
float add_boulders(MeshBuilder& rock, Lcg& stream, float x, float z, float radius) {
    // Five boulders plus the truncated next_f32() * 4.
    const int count = saturating_cast<std::int32_t>(stream.next_f32() * 4.0f) + 5;
    const float c = radius * 0.5f;
    float height = 0.0f;
    for (int b = 0; b < count; ++b) {
        const float dx = (stream.next_f32() * 1.2f - 0.6f) * radius;
        const float dz = (stream.next_f32() * 1.2f - 0.6f) * radius;
        const float hx = (stream.next_f32() * 0.6f + 0.4f) * c;
        // 0.59999996 is the float just below 0.6.
        const float hy = (stream.next_f32() * 0.59999996f + 0.3f) * c;
        const float hz = (stream.next_f32() * 0.6f + 0.4f) * c;
        // Each boulder draws ten values whatever it uses, keeping the stream's order fixed.
        const float yaw = stream.next_f32() * 6.28f;
        const float tilt_x = stream.next_f32() * 0.8f - 0.4f;
        const float tilt_z = stream.next_f32() * 0.8f - 0.4f;
        const float u = stream.next_f32();
        const float v = stream.next_f32();
        const Mat3 axes = rotation_y(yaw) * rotation_x(tilt_x) * rotation_z(tilt_z);
        // Centred at 0.6 hy, so before tilting the box runs from -0.4 hy, below the ground, to 1.6
        // hy, the height kept below.
        mesh_add_box(rock, {dx + x, hy * 0.6f, dz + z}, {hx, hy, hz}, axes, 2.0f, u, v);
        height = std::max(height, hy * 1.6f);
    }
    return height;
}

}  // namespace

std::vector<NodeSpot> build_outskirts(Scene& scene, std::vector<Mound>& mounds, const CityMaterials& materials) {
    Lcg stream = Lcg::from_seed(4242);
    std::vector<NodeSpot> spots;
    spots.reserve(ATTEMPTS);
    MeshBuilder rock;
    int clusters = 0;
    for (int k = 0; k < ATTEMPTS; ++k) {
        const bool clay = k < CLAY_ATTEMPTS;
        // 1.0000001 is the float just above 1.
        const float radius = clay ? stream.next_f32() * 1.2f + 2.0f : stream.next_f32() * 1.0000001f + 1.4f;
        bool found = false;
        float x = 0.0f;
        float z = 0.0f;
        for (int t = 0; t < TRIES && !found; ++t) {
            // Positions fall within 763 m of the origin on each axis.
            x = stream.next_f32() * 1526.0f - 763.0f;
            z = stream.next_f32() * 1526.0f - 763.0f;
            found = site_is_free(scene, spots, mounds, x, z, radius);
        }
        // After 80 failed tries the attempt adds nothing, so fewer than 160 spots can result.
        if (!found) continue;
        if (clay) {
            // 0.25000003 is the float just above 0.25.
            const float height = stream.next_f32() * 0.25000003f + 0.35f;
            // The seed follows the attempt index, tying the mound's shape to it.
            mounds.push_back(Mound{x, z, radius, height, k + 20000, MoundKind::clay});
            // Also registered as a mound above, so later sites keep clear of it through the mound
            // check.
            spots.push_back(NodeSpot{x, z, radius, height, NodeKind::clay_deposit, danger_flag(x, z)});
            continue;
        }
        const float height = add_boulders(rock, stream, x, z, radius);
        const float reach = 0.6f * radius;
        // The collider covers 0.6 of the radius on each side and the clusters' height.
        scene.colliders.push_back(Aabb{{x - reach, 0.0f, z - reach}, {x + reach, height, z + reach}});
        spots.push_back(NodeSpot{x, z, radius, height, NodeKind::stone_deposit, danger_flag(x, z)});
        // Flushes after every twelfth stone cluster; the call below empties the remainder and adds
        // nothing if the builder is empty.
        if (++clusters % CLUSTERS_PER_DRAW == 0) push_mesh_draw(scene, rock, materials.rock_boulder);
    }
    push_mesh_draw(scene, rock, materials.rock_boulder);
    return spots;
}

}  // namespace ilvo
