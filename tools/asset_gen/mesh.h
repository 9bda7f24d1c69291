#pragma once
// Triangle meshes for the prop models, built from a few shapes: boxes,
// surfaces of revolution, extrusions and free grids of points. Faces wind
// counter-clockwise seen from outside; normals are smooth within a shape and
// hard between shapes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "asset_gen/vec.h"

namespace ilvo::assets {

struct Primitive {
    std::uint32_t material = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
};

// A right-handed orthonormal frame: local (x, y, z) lands at
// origin + x * axis_x + y * axis_y + z * axis_z.
struct Frame {
    Vec3 origin;
    Vec3 axis_x{1.0f, 0.0f, 0.0f};
    Vec3 axis_y{0.0f, 1.0f, 0.0f};
    Vec3 axis_z{0.0f, 0.0f, 1.0f};

    Vec3 point(Vec3 p) const { return origin + axis_x * p.x + axis_y * p.y + axis_z * p.z; }
    Vec3 direction(Vec3 d) const { return axis_x * d.x + axis_y * d.y + axis_z * d.z; }
};

Frame at(Vec3 origin);
// The frame turned by `degrees` about its own axis (0 = x, 1 = y, 2 = z).
Frame turned(const Frame& frame, int axis, float degrees);

// A box of the given half extents; each face's texture spans its size in
// repeats of `tile` metres.
void add_box(Primitive& prim, const Frame& frame, Vec3 half, float tile);

// A grid of points rows[j][i]. The outside is the side that
// cross(d/di, d/dj) points to (the other side when `flip`). `closed_i`
// joins the last column to the first smoothly. Texture coordinates follow
// the arc length in metres over `tile`, u rounded to whole repeats around a
// closed grid.
void add_grid(Primitive& prim, const std::vector<std::vector<Vec3>>& rows, bool closed_i, bool flip, float tile);

// Point of a profile in the plane of an axis: distance r from it, height y along it.
struct ProfilePoint {
    float r = 0.0f;
    float y = 0.0f;
};

// Surface of revolution about the frame's y axis, `segments` around. The
// profile runs from the bottom of the axis up the outside to the top; a point
// given twice makes a hard edge there.
void add_lathe(Primitive& prim, const Frame& frame, std::span<const ProfilePoint> profile, int segments, float tile);

// A closed convex outline in the frame's x-y plane (counter-clockwise seen
// from +z) swept along z from -half_length to +half_length, with flat ends.
// Every outline point is a hard edge.
void add_extrusion(Primitive& prim, const Frame& frame, std::span<const Vec2> outline, float half_length, float tile);

// Replaces the texture coordinates of the vertices from `first` on by a
// planar projection: u = dot(p - origin, axis_u) * scale + 0.5, v likewise.
void project_uvs(Primitive& prim, std::size_t first, Vec3 origin, Vec3 axis_u, Vec3 axis_v, float scale);

}  // namespace ilvo::assets
