/*
 * Appends geometry to a Primitive. Each builder pushes positions, normals and uvs in step and adds
 * triangle indices offset by the vertex count already there, so several shapes can share one
 * primitive. A Frame places a shape: turned rotates its axes, and the builders map local points
 * through frame.point and frame.direction. UV lengths are divided by tile, so a texture keeps the
 * same size across shapes.
 */
#include "asset_gen/mesh.h"

#include <cmath>

namespace ilvo::assets {
namespace {

void add_quad(Primitive& prim, const Vec3 (&corners)[4], const Vec2 (&uvs)[4], Vec3 normal) {
    // The indices added below are offset by the vertices already in the primitive, so earlier
    // shapes keep their own indices.
    const auto base = static_cast<std::uint32_t>(prim.positions.size());
    for (int k = 0; k < 4; ++k) {
        prim.positions.push_back(corners[k]);
        prim.normals.push_back(normal);
        prim.uvs.push_back(uvs[k]);
    }
    // Two triangles, 0-1-2 and 0-2-3, wound in the order the corners were given.
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) prim.indices.push_back(base + k);
}

// An exact comparison; lathe rings with radius 0 produce identical coordinates, since -0.0 equals
// 0.0.
bool same_point(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

Frame at(Vec3 origin) { return Frame{origin}; }

// Axis 0 turns about x, axis 1 about y and any other value about z; the origin stays fixed.
// Example: a 90-degree turn about z has c about 0 and s 1, so the new x axis is the old y axis and
// the new y axis is the old -x axis.
Frame turned(const Frame& frame, int axis, float degrees) {
    const float a = degrees * (PI / 180.0f);
    const float c = std::cos(a);
    const float s = std::sin(a);
    Frame f = frame;
    if (axis == 0) {
        f.axis_y = frame.axis_y * c + frame.axis_z * s;
        f.axis_z = frame.axis_z * c - frame.axis_y * s;
    } else if (axis == 1) {
        f.axis_x = frame.axis_x * c - frame.axis_z * s;
        f.axis_z = frame.axis_x * s + frame.axis_z * c;
    } else {
        f.axis_x = frame.axis_x * c + frame.axis_y * s;
        f.axis_y = frame.axis_y * c - frame.axis_x * s;
    }
    return f;
}

// For each axis i, the two faces across it span the next two axes j and k in cyclic order. The
// negative face lists its corners in reverse so both faces wind outward. Every face has its own 4
// vertices and flat normal: 24 vertices and 36 indices per box. UVs are centred: a half-extent of
// 0.5 with tile 1 gives -0.5 to 0.5.
void add_box(Primitive& prim, const Frame& frame, Vec3 half, float tile) {
    const Vec3 axes[3] = {frame.axis_x, frame.axis_y, frame.axis_z};
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        for (const float side : {-1.0f, 1.0f}) {
            const Vec3 f = frame.origin + axes[i] * (side * h[i]);
            const Vec3 dj = axes[j] * h[j];
            const Vec3 dk = axes[k] * h[k];
            const float uj = h[j] / tile;
            const float vk = h[k] / tile;
            if (side > 0.0f) {
                add_quad(prim, {f - dj - dk, f + dj - dk, f + dj + dk, f - dj + dk},
                         {{-uj, -vk}, {uj, -vk}, {uj, vk}, {-uj, vk}}, axes[i]);
            } else {
                add_quad(prim, {f - dj - dk, f - dj + dk, f + dj + dk, f + dj - dk},
                         {{uj, -vk}, {uj, vk}, {-uj, vk}, {-uj, -vk}}, axes[i] * -1.0f);
            }
        }
    }
}

// rows must not be empty and all rows must have ni points. With closed_i, the last column joins
// back to the first.
void add_grid(Primitive& prim, const std::vector<std::vector<Vec3>>& rows, bool closed_i, bool flip, float tile) {
    const std::size_t nj = rows.size();
    const std::size_t ni = rows.front().size();
    const std::size_t spans_i = closed_i ? ni : ni - 1;
    auto point = [&](std::size_t i, std::size_t j) { return rows[j][i % ni]; };

    // Smooth normals: the area-weighted face normals around each point.
    std::vector<Vec3> normal_sum(ni * nj);
    auto add_face = [&](std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1, std::size_t i2,
                        std::size_t j2) {
        // The cross product is left unnormalised; its length is twice the triangle's area, which
        // is what weights the sum by area.
        Vec3 n = cross(point(i1, j1) - point(i0, j0), point(i2, j2) - point(i0, j0));
        if (flip) n = n * -1.0f;
        // i % ni sends column ni back to column 0, so on a closed grid the seam collects the
        // normals from both sides.
        normal_sum[j0 * ni + i0 % ni] += n;
        normal_sum[j1 * ni + i1 % ni] += n;
        normal_sum[j2 * ni + i2 % ni] += n;
    };
    for (std::size_t j = 0; j + 1 < nj; ++j) {
        for (std::size_t i = 0; i < spans_i; ++i) {
            add_face(i, j, i + 1, j, i + 1, j + 1);
            add_face(i, j, i + 1, j + 1, i, j + 1);
        }
    }
    // A row shrunk to one point (a pole) gets one normal for all its copies.
    for (std::size_t j = 0; j < nj; ++j) {
        bool pole = true;
        for (std::size_t i = 1; i < ni && pole; ++i) pole = same_point(rows[j][i], rows[j][0]);
        if (!pole) continue;
        Vec3 sum;
        for (std::size_t i = 0; i < ni; ++i) sum += normal_sum[j * ni + i];
        for (std::size_t i = 0; i < ni; ++i) normal_sum[j * ni + i] = sum;
    }

    // Texture coordinates: v along the first column, u along each row, or
    // whole repeats around a closed grid so the seam matches.
    std::vector<float> v_of(nj, 0.0f);
    // v adds up distances down column 0 only, so every point in a row shares that row's v.
    for (std::size_t j = 1; j < nj; ++j) v_of[j] = v_of[j - 1] + length(point(0, j) - point(0, j - 1)) / tile;
    float around = 0.0f;
    for (std::size_t j = 0; j < nj; ++j) {
        float row_length = 0.0f;
        for (std::size_t i = 0; i < spans_i; ++i) row_length += length(point(i + 1, j) - point(i, j));
        around = std::max(around, row_length);
    }
    // The repeat count is rounded to a whole number of at least 1, so u meets itself at the seam:
    // around 3.4 with tile 1 gives 3, and 0.2 gives 1.
    const float repeats = std::max(1.0f, std::round(around / tile));

    // A closed grid gets one extra column that repeats column 0 with u equal to repeats, so the
    // texture can wrap fully without reusing the u of 0.
    const std::size_t columns = spans_i + 1;
    const auto base = static_cast<std::uint32_t>(prim.positions.size());
    for (std::size_t j = 0; j < nj; ++j) {
        float u = 0.0f;
        for (std::size_t i = 0; i < columns; ++i) {
            if (i > 0) u += length(point(i, j) - point(i - 1, j)) / tile;
            prim.positions.push_back(point(i, j));
            // The seam copy reads column 0's normal sum through i % ni, so the shading stays
            // continuous across the seam.
            prim.normals.push_back(normalize(normal_sum[j * ni + i % ni]));
            const float u_here = closed_i ? repeats * static_cast<float>(i) / static_cast<float>(ni) : u;
            prim.uvs.push_back({u_here, v_of[j]});
        }
    }
    auto index = [&](std::size_t i, std::size_t j) { return base + static_cast<std::uint32_t>(j * columns + i); };
    auto add_triangle = [&](std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1, std::size_t i2,
                            std::size_t j2) {
        const Vec3 n = cross(point(i1, j1) - point(i0, j0), point(i2, j2) - point(i0, j0));
        // Triangles with zero area produce no indices; their vertices are still in the buffers.
        if (dot(n, n) == 0.0f) return;  // collapsed at a pole
        prim.indices.push_back(index(i0, j0));
        // flip reverses the winding, to match the normals reversed in add_face.
        if (flip) {
            prim.indices.push_back(index(i2, j2));
            prim.indices.push_back(index(i1, j1));
        } else {
            prim.indices.push_back(index(i1, j1));
            prim.indices.push_back(index(i2, j2));
        }
    };
    for (std::size_t j = 0; j + 1 < nj; ++j) {
        for (std::size_t i = 0; i < spans_i; ++i) {
            add_triangle(i, j, i + 1, j, i + 1, j + 1);
            add_triangle(i, j, i + 1, j + 1, i, j + 1);
        }
    }
}

// A repeated profile point splits the profile into runs, and each run becomes its own closed grid.
// The point is shared as a position but gets separate normals, which makes a hard edge. Example
// profile A, B, B, C: the first grid covers A to B and the second covers B to C.
void add_lathe(Primitive& prim, const Frame& frame, std::span<const ProfilePoint> profile, int segments, float tile) {
    auto same = [&](std::size_t a, std::size_t b) {
        return profile[a].r == profile[b].r && profile[a].y == profile[b].y;
    };
    std::size_t start = 0;
    while (start + 1 < profile.size()) {
        if (same(start, start + 1)) {
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        while (end + 1 < profile.size() && !same(end, end + 1)) ++end;
        std::vector<std::vector<Vec3>> rows;
        for (std::size_t j = start; j <= end; ++j) {
            std::vector<Vec3> ring;
            for (int i = 0; i < segments; ++i) {
                const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
                // Radius r goes around the frame's y axis, with y as the height; a radius of 0
                // gives a pole that add_grid merges.
                ring.push_back(frame.point({profile[j].r * std::cos(a), profile[j].y, -profile[j].r * std::sin(a)}));
            }
            rows.push_back(std::move(ring));
        }
        add_grid(prim, rows, true, false, tile);
        start = end;  // the repeated point starts the next run
    }
}

// The outline lies in the frame's x-y plane and is extruded along z from -half_length to
// half_length. The side normal (dy, -dx) points right of each edge, which is outward for a
// counter-clockwise outline: the edge from (0,0) to (1,0) gets (0,-1).
void add_extrusion(Primitive& prim, const Frame& frame, std::span<const Vec2> outline, float half_length, float tile) {
    const std::size_t n = outline.size();
    float perimeter = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 p = outline[k];
        const Vec2 q = outline[(k + 1) % n];
        const float dx = q.x - p.x;
        const float dy = q.y - p.y;
        const float edge = std::sqrt(dx * dx + dy * dy);
        const Vec3 normal = frame.direction(normalize({dy, -dx, 0.0f}));
        const float u0 = -half_length / tile;
        const float u1 = half_length / tile;
        // v keeps adding up along the perimeter, so the texture continues around the outline.
        const float v0 = perimeter / tile;
        const float v1 = (perimeter + edge) / tile;
        add_quad(prim,
                 {frame.point({p.x, p.y, -half_length}), frame.point({q.x, q.y, -half_length}),
                  frame.point({q.x, q.y, half_length}), frame.point({p.x, p.y, half_length})},
                 {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}}, normal);
        perimeter += edge;
    }
    // Each cap gets its own vertices with flat normals of -z or +z and uvs taken straight from the
    // outline's x and y.
    for (const float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<std::uint32_t>(prim.positions.size());
        for (const Vec2 p : outline) {
            prim.positions.push_back(frame.point({p.x, p.y, side * half_length}));
            prim.normals.push_back(frame.direction({0.0f, 0.0f, side}));
            prim.uvs.push_back({p.x / tile, p.y / tile});
        }
        // Each cap is a fan from outline point 0; this covers the shape correctly when the outline
        // is convex. The order of k and k+1 swaps on the negative cap so both caps face outward.
        for (std::uint32_t k = 1; k + 1 < n; ++k) {
            prim.indices.push_back(base);
            prim.indices.push_back(base + (side > 0.0f ? k : k + 1));
            prim.indices.push_back(base + (side > 0.0f ? k + 1 : k));
        }
    }
}

// Overwrites the uvs of every vertex from first to the end with a planar projection. The +0.5 puts
// origin at (0.5, 0.5); with scale 0.5, a point 1 along axis_u gets u = 1.
void project_uvs(Primitive& prim, std::size_t first, Vec3 origin, Vec3 axis_u, Vec3 axis_v, float scale) {
    for (std::size_t k = first; k < prim.positions.size(); ++k) {
        const Vec3 p = prim.positions[k] - origin;
        prim.uvs[k] = {dot(p, axis_u) * scale + 0.5f, dot(p, axis_v) * scale + 0.5f};
    }
}

}  // namespace ilvo::assets
