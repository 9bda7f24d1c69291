/*
 * Builds a building's interior after its walls: a ground slab, upper floors made of roughly 1 m
 * cells that survive by noise, sometimes a fallen slab, and one rubble heap. floor_grid insets the
 * cells 0.4 m from the footprint, and floor_cell_present decides each cell from hashes of the
 * building id, storey and cell alone, drawing nothing from any stream. build_floors then continues
 * the building's stream where build_walls left it: first the fallen slab's draws, then the heap's.
 * Geometry goes into the shared builders and the heap is appended to the mounds list.
 */
#include "scene/floors.h"

#include "common/numeric.h"
#include "scene/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

// A floor's top lies at its storey height and its underside this far below.
constexpr float FLOOR_THICKNESS = 0.25f;
constexpr float EDGE_UV = 0.125f;
constexpr Vec3 UP{0.0f, 1.0f, 0.0f};
constexpr Vec3 DOWN{0.0f, -1.0f, 0.0f};

// Truncates the extent to whole metres: 10.6 m gives 10 cells of 1.06 m, while anything under 2 m
// gives one cell.
int cells_along(float extent) {
    const int n = saturating_cast<std::int32_t>(extent);
    return n < 2 ? 1 : n;
}

void add_ground_slab(MeshBuilder& ground, const FloorGrid& g) {
    const auto uv = [](float x, float z) { return Vec2{x * 0.5f, z * 0.5f}; };
    // The slab sits 0.02 m above ground, with the texture repeating every 2 m.
    mesh_add_quad(ground, {g.xa, 0.02f, g.za}, {g.xb, 0.02f, g.za}, {g.xb, 0.02f, g.zb}, {g.xa, 0.02f, g.zb},
                  uv(g.xa, g.za), uv(g.xb, g.za), uv(g.xb, g.zb), uv(g.xa, g.zb), UP);
}

// A side face of a floor cell from (a.x, W, a.z) to (b.x, X, b.z).
void add_edge(MeshBuilder& under, float ax, float az, float bx, float bz, float w, float x, Vec3 normal) {
    const Vec3 p0{ax, w, az};
    const Vec3 p1{bx, w, bz};
    const Vec3 d = p1 - p0;
    // Half the edge length, so the texture repeats every 2 m along the edge while spanning only
    // EDGE_UV across the thickness.
    const float e = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f;
    mesh_add_quad(under, p0, p1, {bx, x, bz}, {ax, x, az}, {0.0f, 0.0f}, {e, 0.0f}, {e, EDGE_UV}, {0.0f, EDGE_UV},
                  normal);
}

void add_upper_floor(const Building& building, const FloorGrid& g, int st, BuildingBuilders& builders,
                     std::vector<char>& present) {
    // v is the top, w the underside; x adds the thickness back to w, so side faces run from the
    // underside up to the top.
    const float v = static_cast<float>(st) * STOREY_HEIGHT;
    const float w = v - FLOOR_THICKNESS;
    const float x = w + FLOOR_THICKNESS;
    // Each cell's presence is asked up to five times; decide it once.
    present.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz), 0);
    for (int cx = 0; cx < g.nx; ++cx) {
        for (int cz = 0; cz < g.nz; ++cz) {
            present[static_cast<std::size_t>(cx) * g.nz + cz] = floor_cell_present(building, g, st, cx, cz) ? 1 : 0;
        }
    }
    const auto is_present = [&](int cx, int cz) {
        // Neighbours outside the grid count as absent, so border cells always get their outer side
        // face.
        if (cx < 0 || cz < 0 || cx >= g.nx || cz >= g.nz) return false;
        return present[static_cast<std::size_t>(cx) * g.nz + cz] != 0;
    };
    const auto top_uv = [](float px, float pz) { return Vec2{px / 3.0f, pz / 3.0f}; };
    const auto under_uv = [](float px, float pz) { return Vec2{px * 0.5f, pz * 0.5f}; };
    for (int cx = 0; cx < g.nx; ++cx) {
        for (int cz = 0; cz < g.nz; ++cz) {
            if (!is_present(cx, cz)) continue;
            const float xl = static_cast<float>(cx) * g.dx + g.xa;
            const float xr = g.dx + xl;
            const float zl = static_cast<float>(cz) * g.dz + g.za;
            const float zr = g.dz + zl;
            mesh_add_quad(builders.floor, {xl, v, zl}, {xr, v, zl}, {xr, v, zr}, {xl, v, zr}, top_uv(xl, zl),
                          top_uv(xr, zl), top_uv(xr, zr), top_uv(xl, zr), UP);
            mesh_add_quad(builders.under, {xl, w, zl}, {xr, w, zl}, {xr, w, zr}, {xl, w, zr}, under_uv(xl, zl),
                          under_uv(xr, zl), under_uv(xr, zr), under_uv(xl, zr), DOWN);
            // A side face is added only where the neighbour is missing, so faces between two
            // present cells are never built.
            if (!is_present(cx - 1, cz)) add_edge(builders.under, xl, zl, xl, zr, w, x, {-1.0f, 0.0f, 0.0f});
            if (!is_present(cx + 1, cz)) add_edge(builders.under, xr, zl, xr, zr, w, x, {1.0f, 0.0f, 0.0f});
            if (!is_present(cx, cz - 1)) add_edge(builders.under, xl, zl, xr, zl, w, x, {0.0f, 0.0f, -1.0f});
            if (!is_present(cx, cz + 1)) add_edge(builders.under, xl, zr, xr, zr, w, x, {0.0f, 0.0f, 1.0f});
        }
    }
}

// A floor slab fallen in, leaning from the ground up to 3.1 m.
void add_fallen_slab(const FloorGrid& g, Lcg& stream, MeshBuilder& under) {
    const float r = stream.next_f32();
    // Only one draw is taken when there is no slab, eight when there is, which shifts where the
    // heap's draws start.
    if (r >= 0.8f) return;
    const float length = stream.next_f32() * 1.5f + 3.5f;
    const float width = stream.next_f32() * 1.5f + 2.0f;
    // 3.1000001 is one step above 3.1 in single precision.
    const float tilt = std::asin(std::clamp(3.1000001f / length, 0.0f, 0.95f));
    const float yaw = stream.next_f32() * 6.2831f;
    // z is drawn before x; both keep the slab's centre 2.5 m inside the inner extents.
    const float z = stream.next_f32() * ((g.zb - 2.5f) - (g.za + 2.5f)) + (g.za + 2.5f);
    const float x = stream.next_f32() * ((g.xb - 2.5f) - (g.xa + 2.5f)) + (g.xa + 2.5f);
    const float u = stream.next_f32();
    const float v = stream.next_f32();
    // The centre is raised by half the rise, so the low end touches the ground; the box is tilted
    // about Z first, then turned by yaw.
    mesh_add_box(under, {x, (length * 0.5f) * std::sin(tilt), z}, {length * 0.5f, 0.13f, width * 0.5f},
                 rotation_y(yaw) * rotation_z(tilt), 2.5f, u, v);
}

// Always takes four draws in this order; the centre stays 2 m inside the inner extents, the two
// size values run 1.5 to 3 and 0.6 to 1.6, and building 3 gets the seed 303.
Mound interior_heap(const Building& building, const FloorGrid& g, Lcg& stream) {
    const float r1 = stream.next_f32();
    const float r2 = stream.next_f32();
    const float r3 = stream.next_f32();
    const float r4 = stream.next_f32();
    const float x = (g.xa + 2.0f) + r1 * ((g.xb - 2.0f) - (g.xa + 2.0f));
    const float z = (g.za + 2.0f) + r2 * ((g.zb - 2.0f) - (g.za + 2.0f));
    return Mound{x, z, 1.5f + 1.5f * r3, 0.6f + r4, static_cast<std::int32_t>(building.id * 101u), MoundKind::rubble};
}

}  // namespace

FloorGrid floor_grid(const Building& building) {
    FloorGrid g;
    g.xa = building.x0 + 0.4f;
    g.xb = building.x1 - 0.4f;
    g.za = building.z0 + 0.4f;
    g.zb = building.z1 - 0.4f;
    g.nx = cells_along(g.xb - g.xa);
    g.nz = cells_along(g.zb - g.za);
    // Dividing by the cell count makes the cells tile the inner extent exactly.
    g.dx = (g.xb - g.xa) / static_cast<float>(g.nx);
    g.dz = (g.zb - g.za) / static_cast<float>(g.nz);
    return g;
}

bool floor_cell_present(const Building& building, const FloorGrid& grid, int st, int cx, int cz) {
    // Makes neighbour queries past the border answer false rather than reading outside the grid.
    if (cx < 0 || cz < 0 || cx >= grid.nx || cz >= grid.nz) return false;
    const auto s = static_cast<std::uint32_t>(st);
    // Sampling at 0.3 per cell makes neighbouring cells alike, so floors fall away in patches; the
    // seed differs per storey.
    const float noise = value_noise(0.3f * static_cast<float>(cx), 0.3f * static_cast<float>(cz), building.id * 5u + s);
    // The threshold rises 0.08 per storey, so higher floors lose more, and the separate hash
    // knocks out scattered single cells even inside solid patches.
    return noise > 0.42f + 0.08f * static_cast<float>(st) && hash_2d(cx, cz, s * 3u + building.id) > 0.08f;
}

void build_floors(const Building& building, float max_top, Lcg& stream, BuildingBuilders& builders,
                  std::vector<Mound>& mounds) {
    const FloorGrid grid = floor_grid(building);
    add_ground_slab(builders.ground, grid);
    std::vector<char> present;
    // Storey 0 is the ground slab; the loop stops at the first floor above half a metre under the
    // highest wall top: with max_top 6.5, storey 1 at 3.4 m is built and storey 2 at 6.8 m stops
    // it.
    for (int st = 1; st < building.storeys; ++st) {
        if (static_cast<float>(st) * STOREY_HEIGHT > max_top - 0.5f) break;
        add_upper_floor(building, grid, st, builders, present);
    }
    // Single-storey buildings draw nothing here, so their heap takes the next draws after the
    // walls.
    if (building.storeys >= 2) add_fallen_slab(grid, stream, builders.under);
    // Every building gets exactly one interior heap.
    mounds.push_back(interior_heap(building, grid, stream));
}

}  // namespace ilvo
