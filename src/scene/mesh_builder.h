#pragma once
// Geometry is collected per material in a MeshBuilder and moved into the
// scene as one draw when its batch is complete. Batches whose size is known
// before they are filled (the mounds and their debris, most of the city's
// vertices) are instead written in place into a DrawRegion of the scene's
// lists; both give the same lists and draws.

#include "scene/geometry.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ilvo {

constexpr std::uint32_t QUAD_VERTICES = 4;
constexpr std::uint32_t QUAD_INDICES = 6;
constexpr std::uint32_t BOX_VERTICES = 24;
constexpr std::uint32_t BOX_INDICES = 36;

struct MeshBuilder {
    std::vector<SceneVertex> vertices;
    std::vector<std::uint32_t> indices;  // counted from the builder's first vertex
};

// Four corners with one normal; both triangles wind counter-clockwise seen
// from the side the normal points to, whatever order the corners come in.
void mesh_add_quad(MeshBuilder& builder, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 uv0, Vec2 uv1, Vec2 uv2, Vec2 uv3,
                   Vec3 normal);

// The texture placement of a box: metres per repeat and each face's centre.
struct BoxTexture {
    float uv_scale = 1.0f;
    float u_offset = 0.0f;
    float v_offset = 0.0f;
};

// An oriented box: faces -a0, +a0, -a1, +a1, -a2, +a2; each face's texture
// spans 2 h_j / uv_scale by 2 h_k / uv_scale repeats around (u_offset, v_offset).
void mesh_add_box(MeshBuilder& builder, Vec3 centre, Vec3 half, const Mat3& axes, float uv_scale, float u_offset,
                  float v_offset);

// Moves the builder's contents into the scene as one draw of the material
// and empties the builder; an empty builder adds nothing.
void push_mesh_draw(Scene& scene, MeshBuilder& builder, std::uint32_t material);

// A range at the end of the scene's lists, claimed for one draw and filled in place.
struct DrawRegion {
    std::size_t base_vertex = 0;
    std::size_t first_index = 0;
    std::size_t vertex_count = 0;
    std::size_t index_count = 0;
    std::size_t vertices_written = 0;
    std::size_t indices_written = 0;
};

// Grows the scene's lists by the counts; claim regions in the order their
// draws are to follow each other.
DrawRegion claim_draw_region(Scene& scene, std::size_t vertex_count, std::size_t index_count);

// Where the next vertices and indices of the region go; indices count from
// the region's first vertex.
SceneVertex* region_vertices(Scene& scene, const DrawRegion& region);
std::uint32_t* region_indices(Scene& scene, const DrawRegion& region);

void region_add_box(Scene& scene, DrawRegion& region, Vec3 centre, Vec3 half, const Mat3& axes,
                    const BoxTexture& texture);

// Appends the region's draw, as push_mesh_draw would; an empty region adds nothing.
void close_draw_region(Scene& scene, const DrawRegion& region, std::uint32_t material);

// Bounds of the positions, from the empty box.
Aabb vertex_bounds(const SceneVertex* vertices, std::size_t count);

}  // namespace ilvo
