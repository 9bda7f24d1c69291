/*
 * Builds the render geometry of the mounds and the boxes of debris scattered over rubble heaps,
 * and lists the heaps as resource-node spots. build_mound_meshes first reserves room in the
 * scene's vertex and index arrays. It then claims each mound's draw regions one after another in
 * mound order, sizing the brick and concrete regions by replaying each heap's random stream ahead
 * of time. The regions are filled in parallel, one mound per task, and finally closed in order
 * with their materials. The replay in brick_debris_count and the draws in add_debris must consume
 * the stream in the same order, or the claimed sizes stop matching what is written.
 */
#include "scene/rubble.h"

#include "common/numeric.h"
#include "common/parallel_for.h"
#include "common/processors.h"
#include "scene/mesh_builder.h"
#include "scene/mound.h"
#include "scene/random.h"
#include "scene/zone.h"

#include <cmath>
#include <vector>

namespace ilvo {
namespace {

constexpr int RINGS = 10;
constexpr int RING_POINTS = 20;
constexpr float TWO_PI = 6.2831855f;
constexpr float RIM_HEIGHT = -0.03f;  // the rim sinks just below the ground
constexpr float NORMAL_STEP = 0.05f;

Vec3 mound_normal(const Mound& m, float px, float pz) {
    // Central differences 0.05 m to either side give minus the height change over 0.1 m. (gx, 0.1,
    // gz) is therefore proportional to (-dh/dx, 1, -dh/dz), the upward surface normal, and flat
    // ground gives (0, 1, 0).
    const float gx = mound_height(m, px - NORMAL_STEP, pz) - mound_height(m, px + NORMAL_STEP, pz);
    const float gz = mound_height(m, px, pz - NORMAL_STEP) - mound_height(m, px, pz + NORMAL_STEP);
    // 0.1 squared in single precision.
    const float length = std::sqrt(gx * gx + 0.010000001f + gz * gz);
    return {gx / length, 0.1f / length, gz / length};
}

SceneVertex mound_vertex(const Mound& m, float px, float h, float pz) {
    // Texture coordinates are planar in world X and Z, so clay repeats every 2 m and every other
    // kind every 1.8 m, and neighbouring mounds line up.
    const Vec2 uv = m.kind == MoundKind::clay ? Vec2{px * 0.5f, pz * 0.5f} : Vec2{px / 1.8f, pz / 1.8f};
    return SceneVertex{{px, h, pz}, mound_normal(m, px, pz), uv};
}

// The centre, ten rings of twenty points and their triangles, written in place.
void write_mound_mesh(Scene& scene, DrawRegion& region, const Mound& m) {
    SceneVertex* v = region_vertices(scene, region);
    *v++ = mound_vertex(m, m.x, mound_height(m, m.x, m.z), m.z);
    for (int i = 1; i <= RINGS; ++i) {
        // Rings are evenly spaced: with radius 3, ring 1 is 0.3 m out and ring 10 is at 3 m.
        const float ri = m.radius * static_cast<float>(i) / 10.0f;
        for (int j = 0; j < RING_POINTS; ++j) {
            const float angle = static_cast<float>(j) * TWO_PI / 20.0f;
            const float px = std::cos(angle) * ri + m.x;
            const float pz = std::sin(angle) * ri + m.z;
            // The outer ring is pinned to RIM_HEIGHT instead of the sampled height, so the mound
            // meets the ground with no gap. Its normal is still taken from mound_height.
            const float h = i == RINGS ? RIM_HEIGHT : mound_height(m, px, pz);
            *v++ = mound_vertex(m, px, h, pz);
        }
    }
    std::uint32_t* out = region_indices(scene, region);
    // Twenty fan triangles join the centre to ring 1. (j + 1) % 20 wraps the last point back to
    // point 0, and the order centre, next, current sets the winding.
    for (std::uint32_t j = 0; j < RING_POINTS; ++j) {
        *out++ = 0u;
        *out++ = 1u + (j + 1u) % RING_POINTS;
        *out++ = 1u + j;
    }
    // Nine bands lie between consecutive rings, with two triangles per quad: 9 * 20 * 6 = 1080
    // indices, plus the fan's 60, gives MOUND_MESH_INDICES = 1140.
    for (std::uint32_t i = 1; i < RINGS; ++i) {
        const std::uint32_t a = 1u + RING_POINTS * (i - 1u);
        const std::uint32_t b = 1u + RING_POINTS * i;
        for (std::uint32_t j = 0; j < RING_POINTS; ++j) {
            const std::uint32_t jn = (j + 1u) % RING_POINTS;
            for (const std::uint32_t index : {a + j, a + jn, b + jn, a + j, b + jn, b + j}) *out++ = index;
        }
    }
    // The region must have been claimed with exactly these counts, since the writes above fill
    // that room without checks.
    region.vertices_written = MOUND_MESH_VERTICES;
    region.indices_written = MOUND_MESH_INDICES;
}

Lcg debris_stream(const Mound& m) {
    // A negative seed is sign-extended before the offset is added, so the sum wraps modulo 2^64.
    return Lcg::from_seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(m.seed)) + 99u);
}

// The debris draw that picks brick over concrete is the tenth of each piece's
// twelve; running the stream ahead tells how large each batch will be.
int brick_debris_count(const Mound& m, int count) {
    Lcg stream = debris_stream(m);
    int bricks = 0;
    for (int piece = 0; piece < count; ++piece) {
        // Skips the nine draws that give position, size, the three extents, yaw and the two tilts.
        for (int d = 0; d < 9; ++d) stream.next_f32();
        if (stream.next_f32() < 0.45f) ++bricks;
        // The two texture-offset draws are consumed so the next piece starts where add_debris's
        // next piece does.
        stream.next_f32();
        stream.next_f32();
    }
    return bricks;
}

void add_debris(Scene& scene, const Mound& m, int count, DrawRegion& concrete, DrawRegion& brick) {
    Lcg stream = debris_stream(m);
    for (int piece = 0; piece < count; ++piece) {
        // The square root spreads pieces evenly over the area of a disc 5% wider than the mound,
        // rather than crowding them at the centre.
        const float dist = std::sqrt(stream.next_f32()) * m.radius * 1.05f;
        const float angle = stream.next_f32() * TWO_PI;
        const float px = std::cos(angle) * dist + m.x;
        const float pz = std::sin(angle) * dist + m.z;
        // Raising the draw to 2.2 favours small pieces. Sizes run from 0.05 m to just under 0.37
        // m, and a draw of 0.5 gives 0.05 + 0.32 * 0.218, about 0.12 m.
        const float size = std::pow(stream.next_f32(), 2.2f) * 0.32f + 0.05f;
        // 0.79999995 and 0.59999996 are the floats just below 0.8 and 0.6.
        const float hz = size * (stream.next_f32() * 0.79999995f + 0.6f);
        const float hy = size * (stream.next_f32() * 0.59999996f + 0.3f);
        const float hx = (stream.next_f32() + 0.6f) * size;
        const float yaw = stream.next_f32() * 6.28f;
        const float tilt_x = stream.next_f32() * 1.4f - 0.7f;
        const float tilt_z = stream.next_f32() * 1.4f - 0.7f;
        // Below 0.45 the piece goes to the brick batch. This must stay the tenth draw to match
        // brick_debris_count.
        DrawRegion& target = stream.next_f32() < 0.45f ? brick : concrete;
        const float u = stream.next_f32();
        const float v = stream.next_f32();
        // Yaw is applied outermost, then the X and Z tilts, each within ±0.7 rad.
        const Mat3 axes = rotation_y(yaw) * rotation_x(tilt_x) * rotation_z(tilt_z);
        // The centre sits only 0.35 of the half height above the mound surface, so each box is
        // partly buried.
        region_add_box(scene, target, {px, mound_height(m, px, pz) + hy * 0.35f, pz}, {hx, hy, hz}, axes,
                       BoxTexture{2.5f, u, v});
    }
}

// One allocation for the whole stage: every count is known from the mounds.
void reserve_mound_geometry(Scene& scene, const std::vector<Mound>& mounds) {
    // Starts from the current sizes, so the reserve covers what is already in the scene plus this
    // stage.
    std::size_t vertices = scene.vertices.size();
    std::size_t indices = scene.indices.size();
    for (const Mound& m : mounds) {
        vertices += MOUND_MESH_VERTICES;
        indices += MOUND_MESH_INDICES;
        // Only rubble heaps add debris boxes to the reservation.
        if (m.kind != MoundKind::rubble) continue;
        const auto count = static_cast<std::size_t>(debris_count(m));
        vertices += count * BOX_VERTICES;
        indices += count * BOX_INDICES;
    }
    scene.vertices.reserve(vertices);
    scene.indices.reserve(indices);
}

}  // namespace

int debris_count(const Mound& mound) {
    // Larger and taller heaps get more pieces: radius 2 and height 0.5 give 2 * 60 * 0.5 + 40 =
    // 100 boxes.
    return saturating_cast<std::int32_t>((mound.radius * 60.0f) * mound.height + 40.0f);
}

void build_mound_meshes(Scene& scene, const std::vector<Mound>& mounds, const CityMaterials& materials) {
    reserve_mound_geometry(scene, mounds);
    // Every mound's place in the lists is claimed in order first; then each
    // mound writes only its own regions, so writing them side by side gives
    // the bytes of writing them one after the other.
    struct MoundRegions {
        DrawRegion mesh;
        DrawRegion concrete;
        DrawRegion brick;
        int debris = 0;
    };
    // There is one entry per mound, indexed like mounds, so each parallel task touches only its
    // own slot.
    std::vector<MoundRegions> regions(mounds.size());
    for (std::size_t i = 0; i < mounds.size(); ++i) {
        const Mound& m = mounds[i];
        MoundRegions& claimed = regions[i];
        claimed.mesh = claim_draw_region(scene, MOUND_MESH_VERTICES, MOUND_MESH_INDICES);
        // Clay mounds get only the ring mesh. Their debris count stays 0 and their debris regions
        // keep their default values.
        if (m.kind == MoundKind::clay) continue;
        claimed.debris = debris_count(m);
        // Bricks are counted ahead so that concrete and brick can each be claimed as one
        // contiguous region.
        const auto bricks = static_cast<std::size_t>(brick_debris_count(m, claimed.debris));
        const std::size_t concretes = static_cast<std::size_t>(claimed.debris) - bricks;
        claimed.concrete = claim_draw_region(scene, concretes * BOX_VERTICES, concretes * BOX_INDICES);
        claimed.brick = claim_draw_region(scene, bricks * BOX_VERTICES, bricks * BOX_INDICES);
    }
    // Falls back to one worker when the processor count is unavailable.
    parallel_for(mounds.size(), available_processors().value_or(1), [&](std::size_t i) {
        write_mound_mesh(scene, regions[i].mesh, mounds[i]);
        if (mounds[i].kind == MoundKind::clay) return;
        add_debris(scene, mounds[i], regions[i].debris, regions[i].concrete, regions[i].brick);
    });
    // Closing runs in mound order, mesh then concrete then brick, matching the claim order. Clay
    // takes the mud material and other kinds take the rubble one.
    for (std::size_t i = 0; i < mounds.size(); ++i) {
        if (mounds[i].kind == MoundKind::clay) {
            close_draw_region(scene, regions[i].mesh, materials.brown_mud);
            continue;
        }
        close_draw_region(scene, regions[i].mesh, materials.rubble);
        close_draw_region(scene, regions[i].concrete, materials.concrete_debris);
        close_draw_region(scene, regions[i].brick, materials.broken_brick);
    }
}

void add_rubble_spots(std::vector<NodeSpot>& spots, const std::vector<Mound>& mounds) {
    for (const Mound& m : mounds) {
        if (m.kind != MoundKind::rubble) continue;
        // The spot carries the heap's centre, radius and height, plus a danger flag taken from its
        // position.
        spots.push_back(NodeSpot{m.x, m.z, m.radius, m.height, NodeKind::debris_heap, danger_flag(m.x, m.z)});
    }
}

}  // namespace ilvo
