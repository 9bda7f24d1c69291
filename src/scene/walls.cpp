/*
 * Turns a building into four ruined outer walls. For each wall, build_walls splits the length into
 * 0.5 m columns and gives each column a noisy broken top. It then cuts out the window and door
 * openings that cross the column's middle and keeps the remaining vertical segments in a flat
 * ColumnSegments table. Faces, caps and jambs go into the shared BuildingBuilders, with each
 * column compared to its neighbours so that side faces appear only where exposed. Collider boxes
 * go to the scene and low-fallen stretches add rubble mounds, with the stream drawn once per wall
 * for the door bay and twice per added heap, walls 0 to 3 in order.
 */
#include "scene/walls.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float THICKNESS = 0.4f;
constexpr float COLUMN_WIDTH = 0.5f;
constexpr float INNER_REPEAT = 2.5f;
constexpr float DEPTH_UV = 0.16f;  // the wall's 0.4 m depth at 2.5 m per repeat
constexpr float COLLIDER_HEIGHT = 2.0f;

// Turns 0, 1 and negative results into a single column or bay.
int at_least_one_below_two(int n) { return n < 2 ? 1 : n; }

std::vector<Opening> wall_openings(const Building& building, float length, int bays, float bay_width, int door_bay) {
    std::vector<Opening> openings;
    // Reserves one opening per bay per storey.
    openings.reserve(static_cast<std::size_t>(building.storeys) * static_cast<std::size_t>(bays));
    for (int st = 0; st < building.storeys; ++st) {
        const float base = static_cast<float>(st) * STOREY_HEIGHT;
        for (int p = 0; p < bays; ++p) {
            // Openings are centred in their bays: with bay_width 3, bay 1 is centred at 4.5.
            const float m = (static_cast<float>(p) + 0.5f) * bay_width;
            // Upper storeys get 1.4 m windows from 0.9 to 2.5 m above their floor. The ground
            // storey gets the same, except in the door bay of a wall longer than 4 m, which gets a
            // 1.2 m door from the ground to 2.3 m.
            if (st > 0) {
                openings.push_back({m - 0.7f, m + 0.7f, base + 0.9f, base + 2.5f});
            } else if (length > 4.0f && p == door_bay) {
                openings.push_back({m - 0.6f, m + 0.6f, 0.0f, 2.3f});
            } else {
                openings.push_back({m - 0.7f, m + 0.7f, 0.9f, 2.5f});
            }
        }
    }
    return openings;
}

// The ragged top of column i: a coarse and a fine profile, more fallen where
// the building has decayed more.
float column_top(const Building& building, int k, std::uint32_t seed, int i, float m) {
    const float height = building_height(building);
    // The coarse noise is offset by k so that the four walls break differently.
    const float coarse = value_noise_1d(m * 0.11f + static_cast<float>(k) * 3.1f, seed);
    const float fine = value_noise_1d(m * 0.6f, seed + 7);
    // With fine at 0.5, t is 0 up to coarse 0.25 and reaches 1 at coarse 0.8; smoothstep eases
    // between the two.
    const float t = std::clamp((((fine - 0.5f) * 0.3f + coarse) - 0.25f) / 0.55f, 0.0f, 1.0f);
    const float fall = smoothstep(t) * building.decay;
    // With decay 0, fall is 0 and the top stays near full height. It is lowered by up to 0.9 m of
    // fine noise and jittered by up to 0.275 m either way per column.
    float top = (1.0f - fall) * height + (-0.9f * fine) + (hash_1d(i, seed + 3) - 0.5f) * 0.55f;
    // A floor of 0.2 to 0.6 m keeps a stub of every column, and the min that follows still caps
    // the top at the building height.
    top = std::max(top, 0.2f + 0.4f * hash_1d(i, seed + 5));
    return std::min(top, height);
}

// The segments of every column, stored flat.
struct ColumnSegments {
    std::vector<Interval> segments;
    // start has one more entry than there are columns and begins with 0.
    std::vector<std::size_t> start;  // column i is segments[start[i]] .. segments[start[i + 1]]

    std::span<const Interval> of(int i) const {
        return std::span<const Interval>(segments).subspan(start[i], start[i + 1] - start[i]);
    }
};

void add_segment_faces(BuildingBuilders& builders, const WallEdge& wall, float u0, float u1, Interval seg, float c,
                       float outer_repeat) {
    const float y0 = seg.lo;
    const float y1 = seg.hi;
    // u is offset by c per wall so that texture seams differ between walls, and v is the negated
    // height.
    const auto outer_uv = [&](float u, float y) { return Vec2{(u + c) / outer_repeat, -y / outer_repeat}; };
    const auto inner_uv = [&](float u, float y) { return Vec2{(u + c) / INNER_REPEAT, -y / INNER_REPEAT}; };
    mesh_add_quad(builders.outer, wall_point(wall, u0, y0, 0.0f), wall_point(wall, u1, y0, 0.0f),
                  wall_point(wall, u1, y1, 0.0f), wall_point(wall, u0, y1, 0.0f), outer_uv(u0, y0), outer_uv(u1, y0),
                  outer_uv(u1, y1), outer_uv(u0, y1), wall.normal);
    // The inner face sits 0.4 m in and faces the opposite way.
    mesh_add_quad(builders.inner, wall_point(wall, u0, y0, -THICKNESS), wall_point(wall, u1, y0, -THICKNESS),
                  wall_point(wall, u1, y1, -THICKNESS), wall_point(wall, u0, y1, -THICKNESS), inner_uv(u0, y0),
                  inner_uv(u1, y0), inner_uv(u1, y1), inner_uv(u0, y1), -wall.normal);
    const float cap_u0 = (u0 + c) / INNER_REPEAT;
    const float cap_u1 = (u1 + c) / INNER_REPEAT;
    const auto add_cap = [&](float y, Vec3 normal) {
        mesh_add_quad(builders.inner, wall_point(wall, u0, y, 0.0f), wall_point(wall, u1, y, 0.0f),
                      wall_point(wall, u1, y, -THICKNESS), wall_point(wall, u0, y, -THICKNESS), {cap_u0, 0.0f},
                      {cap_u1, 0.0f}, {cap_u1, DEPTH_UV}, {cap_u0, DEPTH_UV}, normal);
    };
    // Every segment gets a top cap. A bottom cap is added only when the segment starts above the
    // ground, such as over a window.
    add_cap(y1, {0.0f, 1.0f, 0.0f});
    if (y0 > 0.001f) add_cap(y0, {0.0f, -1.0f, 0.0f});
}

// The side faces at u where no neighbouring column covers the segment.
void add_jambs(MeshBuilder& inner, const WallEdge& wall, float u, std::span<const Interval> spans, Vec3 normal) {
    for (const Interval& s : spans) {
        // Each span becomes a quad across the wall's 0.4 m depth at u, textured 0 to DEPTH_UV
        // across and by height down.
        const float v0 = -s.lo / INNER_REPEAT;
        const float v1 = -s.hi / INNER_REPEAT;
        mesh_add_quad(inner, wall_point(wall, u, s.lo, 0.0f), wall_point(wall, u, s.lo, -THICKNESS),
                      wall_point(wall, u, s.hi, -THICKNESS), wall_point(wall, u, s.hi, 0.0f), {0.0f, v0},
                      {DEPTH_UV, v0}, {DEPTH_UV, v1}, {0.0f, v1}, normal);
    }
}

bool column_blocks(std::span<const Interval> segments) {
    // A segment blocks when it overlaps the band from 0.25 to 1.85 m. A stub under 0.25 m, or a
    // piece starting above 1.85 m, does not block.
    return std::any_of(segments.begin(), segments.end(),
                       [](const Interval& s) { return s.lo < 1.85f && s.hi > 0.25f; });
}

// One body-height box along each maximal run of blocking columns.
void add_wall_colliders(Scene& scene, const WallEdge& wall, const std::vector<float>& bounds,
                        const ColumnSegments& columns, int n) {
    int i = 0;
    while (i < n) {
        if (!column_blocks(columns.of(i))) {
            ++i;
            continue;
        }
        const int a = i;
        while (i < n && column_blocks(columns.of(i))) ++i;
        const Vec3 p = wall_point(wall, bounds[a], 0.0f, 0.0f);
        const Vec3 q = wall_point(wall, bounds[i], COLLIDER_HEIGHT, -THICKNESS);
        // min and max order the corners, because dir and normal may point along negative axes.
        scene.colliders.push_back(Aabb{{std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)},
                                       {std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)}});
    }
}

void add_foot_heaps(const Building& building, const WallEdge& wall, std::uint32_t seed,
                    const std::vector<float>& bounds, const std::vector<float>& tops, int n, Lcg& stream,
                    std::vector<Mound>& mounds) {
    const float height = building_height(building);
    // Checks every third column starting at 2 and stops two columns short of the end.
    for (int i = 2; i + 2 < n; i += 3) {
        const float m = (bounds[i] + bounds[i + 1]) * 0.5f;
        // A heap needs the column to have fallen below half the building height and its hash to be
        // under 0.45.
        if (!(height * 0.5f > tops[i] && hash_1d(i, seed + 11) < 0.45f)) continue;
        // Outside the wall or just inside it.
        const float side = hash_1d(i, seed + 12) < 0.5f ? 1.2f : -1.6f;
        // Stream draws are taken only for heaps actually added, so the draws a wall uses depend on
        // its tops.
        const float r1 = stream.next_f32();
        const float r2 = stream.next_f32();
        const float x = (wall.dir.x * m + wall.origin.x) + wall.normal.x * side;
        const float z = (wall.dir.z * m + wall.origin.z) + wall.normal.z * side;
        // The radius is 1.4 to 2.8 m and the height 0.5 to 1.4 m. The mound seed wraps in unsigned
        // arithmetic before the cast.
        mounds.push_back(Mound{x, z, 1.4f + 1.4f * r1, 0.5f + 0.9f * r2,
                               static_cast<std::int32_t>(seed * 31u + static_cast<std::uint32_t>(i)),
                               MoundKind::rubble});
    }
}

}  // namespace

WallEdge wall_edge(const Building& b, int k) {
    switch (k) {
        // Walls 0 and 1 span the full X extent on the z0 and z1 sides and run in opposite
        // directions.
        case 0: return {{b.x0, 0.0f, b.z0}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, b.x1 - b.x0};
        case 1: return {{b.x1, 0.0f, b.z1}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, b.x1 - b.x0};
        // Walls 2 and 3 start 0.4 m in and are 0.8 m shorter, so they fit between the inner faces
        // of walls 0 and 1 without overlapping them.
        case 2: return {{b.x0, 0.0f, b.z1 - THICKNESS}, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, (b.z1 - b.z0) - 0.8f};
        default: return {{b.x1, 0.0f, b.z0 + THICKNESS}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, (b.z1 - b.z0) - 0.8f};
    }
}

Vec3 wall_point(const WallEdge& wall, float u, float y, float w) {
    return {((wall.origin.x + wall.dir.x * u) + 0.0f) + wall.normal.x * w,
            ((wall.origin.y + wall.dir.y * u) + y) + wall.normal.y * w,
            ((wall.origin.z + wall.dir.z * u) + 0.0f) + wall.normal.z * w};
}

int column_count(float length) {
    // The 1 mm allowance keeps an exact multiple of 0.5 from gaining a sliver column. Length 5
    // gives ceil(9.999) = 10, while 5.2 gives 11, with a last column 0.2 m wide.
    return at_least_one_below_two(saturating_cast<std::int32_t>(std::ceil(2.0f * length - 0.001f)));
}

// Results below 2 become one bay.
int bay_count(float length) { return at_least_one_below_two(saturating_cast<std::int32_t>((length - 0.5f) / 3.0f)); }

std::vector<float> column_bounds(int n, float step, float length) {
    std::vector<float> bounds;
    bounds.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float v = static_cast<float>(i) * step;
        // The last bound is clamped to the wall end, which makes the last column narrower.
        bounds.push_back(length < v ? length : v);
    }
    return bounds;
}

std::vector<Interval> openings_at(std::span<const Opening> openings, float m) {
    std::vector<Interval> spans;
    for (const Opening& o : openings) {
        if (o.u0 < m && m < o.u1) spans.push_back({o.y0, o.y1});
    }
    return spans;
}

std::vector<Interval> subtract_intervals(std::span<const Interval> intervals, std::span<const Interval> holes) {
    std::vector<Interval> result;
    std::vector<Interval> pieces;
    std::vector<Interval> next;
    for (const Interval& interval : intervals) {
        pieces.assign(1, interval);
        for (const Interval& hole : holes) {
            next.clear();
            for (const Interval& p : pieces) {
                // Touching ends do not count as overlap, so a hole that ends exactly where a piece
                // starts leaves the piece whole.
                if (hole.hi <= p.lo || p.hi <= hole.lo) {
                    next.push_back(p);
                    continue;
                }
                // An overlapping piece splits into the parts below and above the hole: [0, 5]
                // minus [0.9, 2.5] gives [0, 0.9] and [2.5, 5].
                if (p.lo < hole.lo) next.push_back({p.lo, hole.lo});
                if (hole.hi < p.hi) next.push_back({hole.hi, p.hi});
            }
            pieces.swap(next);
        }
        for (const Interval& p : pieces) {
            if (p.hi - p.lo > 0.001f) result.push_back(p);
        }
    }
    return result;
}

float build_walls(Scene& scene, const Building& building, const CityMaterials& materials, Lcg& stream,
                  BuildingBuilders& builders, std::vector<Mound>& mounds) {
    const WallMaterial& outer = materials.walls[static_cast<std::size_t>(wall_material_number(building))];
    float max_top = 0.0f;
    std::vector<float> tops;
    ColumnSegments columns;
    for (int k = 0; k < 4; ++k) {
        const WallEdge wall = wall_edge(building, k);
        const float length = wall.length;
        // The per-wall seed drives every hash and noise sample of the wall, so the column tops do
        // not depend on the stream.
        const std::uint32_t seed = building.id * 17u + static_cast<std::uint32_t>(k);
        const float c = static_cast<float>(k) * 7.3f;

        const int n = column_count(length);
        const std::vector<float> bounds = column_bounds(n, COLUMN_WIDTH, length);
        const int bays = bay_count(length);
        const float bay_width = length / static_cast<float>(bays);
        // One draw is taken for every wall, including walls of 4 m or less where no door is cut.
        const int door_bay = saturating_cast<std::int32_t>(stream.next_f32() * static_cast<float>(bays));
        const std::vector<Opening> openings = wall_openings(building, length, bays, bay_width, door_bay);

        // The buffers are reused across the four walls and reset here, with start restarting from
        // its leading 0.
        tops.clear();
        columns.segments.clear();
        columns.start.assign(1, 0);
        for (int i = 0; i < n; ++i) {
            const float m = (bounds[i] + bounds[i + 1]) * 0.5f;
            const float top = column_top(building, k, seed, i, m);
            tops.push_back(top);
            const Interval whole{0.0f, top};
            // Each column keeps whatever part of its full height remains after cutting the
            // openings that cross its middle.
            const std::vector<Interval> segments = subtract_intervals(std::span(&whole, 1), openings_at(openings, m));
            columns.segments.insert(columns.segments.end(), segments.begin(), segments.end());
            columns.start.push_back(columns.segments.size());
            max_top = std::max(max_top, top);
        }

        for (int i = 0; i < n; ++i) {
            const float u0 = bounds[i];
            const float u1 = bounds[i + 1];
            const std::span<const Interval> own = columns.of(i);
            for (const Interval& seg : own) add_segment_faces(builders, wall, u0, u1, seg, c, outer.repeat);
            // The wall ends show their full sides. Inside the wall, only the parts a neighbour
            // does not cover get a jamb.
            const std::vector<Interval> left =
                i == 0 ? std::vector<Interval>(own.begin(), own.end()) : subtract_intervals(own, columns.of(i - 1));
            add_jambs(builders.inner, wall, u0, left, -wall.dir);
            const std::vector<Interval> right =
                i == n - 1 ? std::vector<Interval>(own.begin(), own.end()) : subtract_intervals(own, columns.of(i + 1));
            add_jambs(builders.inner, wall, u1, right, wall.dir);
        }

        // Colliders and heaps read this wall's tables, so they must run before the next wall
        // clears them.
        add_wall_colliders(scene, wall, bounds, columns, n);
        add_foot_heaps(building, wall, seed, bounds, tops, n, stream, mounds);
    }
    // Returns the highest top over all four walls.
    return max_top;
}

}  // namespace ilvo
