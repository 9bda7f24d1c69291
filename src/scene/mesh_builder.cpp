/*
 * Writes quads and boxes either into a MeshBuilder, whose vectors collect one batch and are copied
 * to the scene by push_mesh_draw, or in place into a DrawRegion claimed at the end of the scene's
 * lists and finished by close_draw_region. Both go through write_quad and write_box, which write
 * indices relative to the batch's first vertex, and append_draw, which records base_vertex so the
 * renderer can offset them. append_draw takes bounds from the written vertices and uses them as
 * both local and world bounds.
 */
#include "scene/mesh_builder.h"

#include <cassert>

namespace ilvo {
namespace {

// Writes 4 vertices at v and 6 indices at out, the first vertex numbered b.
void write_quad(SceneVertex* v, std::uint32_t* out, std::uint32_t b, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 uv0,
                Vec2 uv1, Vec2 uv2, Vec2 uv3, Vec3 normal) {
    v[0] = {p0, normal, uv0};
    v[1] = {p1, normal, uv1};
    v[2] = {p2, normal, uv2};
    v[3] = {p3, normal, uv3};
    // s is positive when p0, p1, p2 wind counter-clockwise seen from the normal's side: (0,0,0),
    // (1,0,0), (1,1,0) with normal (0,0,1) give s = 1 and the facing order; normal (0,0,-1) gives
    // the flipped one.
    const float s = dot(normal, cross(p1 - p0, p2 - p0));
    const std::uint32_t facing[QUAD_INDICES] = {b, b + 1, b + 2, b, b + 2, b + 3};
    const std::uint32_t flipped[QUAD_INDICES] = {b, b + 2, b + 1, b, b + 3, b + 2};
    // A zero s, from a degenerate quad or a normal in its plane, keeps the facing order.
    const std::uint32_t* chosen = s >= 0.0f ? facing : flipped;
    for (std::uint32_t i = 0; i < QUAD_INDICES; ++i) out[i] = chosen[i];
}

// Writes 24 vertices and 36 indices, face by face.
void write_box(SceneVertex* v, std::uint32_t* out, std::uint32_t b, Vec3 centre, Vec3 half, const Mat3& axes,
               const BoxTexture& texture) {
    // Each axis i gives the -side then the +side face, spanned by the next two axes in cyclic
    // order; write_quad settles the winding.
    const Vec3 axis[3] = {axes.c0, axes.c1, axes.c2};
    const float h[3] = {half.x, half.y, half.z};
    std::uint32_t face = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const Vec3 along_j = axis[j] * h[j];
        const Vec3 along_k = axis[k] * h[k];
        // Half a face's span in repeats: a half extent of 1 m with uv_scale 2 gives du = 0.5, one
        // repeat across the 2 m face.
        const float du = h[j] / texture.uv_scale;
        const float dv = h[k] / texture.uv_scale;
        const float u = texture.u_offset;
        const float w = texture.v_offset;
        for (const float side : {-1.0f, 1.0f}) {
            const Vec3 f = centre + axis[i] * (side * h[i]);
            write_quad(v + face * QUAD_VERTICES, out + face * QUAD_INDICES, b + face * QUAD_VERTICES,
                       (f - along_j) - along_k, (f + along_j) - along_k, (f + along_j) + along_k,
                       (f - along_j) + along_k, {u - du, w - dv}, {u + du, w - dv}, {u + du, w + dv}, {u - du, w + dv},
                       axis[i] * side);
            // Six faces of 4 vertices and 6 indices each, BOX_VERTICES and BOX_INDICES in all.
            ++face;
        }
    }
}

void append_draw(Scene& scene, std::size_t first_index, std::size_t index_count, std::size_t base_vertex,
                 std::size_t vertex_count, std::uint32_t material) {
    // The draw's transform is not set here; both boxes are the vertices' own bounds.
    const Aabb bounds = vertex_bounds(scene.vertices.data() + base_vertex, vertex_count);
    SceneDraw draw;
    draw.first_index = static_cast<std::uint32_t>(first_index);
    draw.index_count = static_cast<std::uint32_t>(index_count);
    draw.base_vertex = static_cast<std::uint32_t>(base_vertex);
    draw.material = material;
    draw.local_bounds = bounds;
    draw.world_bounds = bounds;
    scene.draws.push_back(draw);
}

}  // namespace

void mesh_add_quad(MeshBuilder& builder, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 uv0, Vec2 uv1, Vec2 uv2, Vec2 uv3,
                   Vec3 normal) {
    const std::size_t v = builder.vertices.size();
    const std::size_t i = builder.indices.size();
    // Resized first and then written in place; the base index is the builder's old vertex count,
    // so indices count from the builder's first vertex.
    builder.vertices.resize(v + QUAD_VERTICES);
    builder.indices.resize(i + QUAD_INDICES);
    write_quad(builder.vertices.data() + v, builder.indices.data() + i, static_cast<std::uint32_t>(v), p0, p1, p2, p3,
               uv0, uv1, uv2, uv3, normal);
}

void mesh_add_box(MeshBuilder& builder, Vec3 centre, Vec3 half, const Mat3& axes, float uv_scale, float u_offset,
                  float v_offset) {
    const std::size_t v = builder.vertices.size();
    const std::size_t i = builder.indices.size();
    builder.vertices.resize(v + BOX_VERTICES);
    builder.indices.resize(i + BOX_INDICES);
    write_box(builder.vertices.data() + v, builder.indices.data() + i, static_cast<std::uint32_t>(v), centre, half,
              axes, BoxTexture{uv_scale, u_offset, v_offset});
}

Aabb vertex_bounds(const SceneVertex* vertices, std::size_t count) {
    Aabb bounds = EMPTY_AABB;
    for (std::size_t i = 0; i < count; ++i) grow(bounds, vertices[i].position);
    return bounds;
}

void push_mesh_draw(Scene& scene, MeshBuilder& builder, std::uint32_t material) {
    // Only the indices are checked; each add grows both lists together.
    if (builder.indices.empty()) return;
    const std::size_t first_index = scene.indices.size();
    const std::size_t base_vertex = scene.vertices.size();
    // Indices are copied unchanged, as base_vertex is where the builder's first vertex lands.
    scene.vertices.insert(scene.vertices.end(), builder.vertices.begin(), builder.vertices.end());
    scene.indices.insert(scene.indices.end(), builder.indices.begin(), builder.indices.end());
    append_draw(scene, first_index, builder.indices.size(), base_vertex, builder.vertices.size(), material);
    // Keep the storage: the next batch of this builder reuses it.
    builder.vertices.clear();
    builder.indices.clear();
}

// The new entries are value-initialised until written; each later growth of the lists moves their
// end, so regions must be claimed in draw order, and pointers from region_vertices or
// region_indices become invalid once the vectors grow.
DrawRegion claim_draw_region(Scene& scene, std::size_t vertex_count, std::size_t index_count) {
    DrawRegion region;
    region.base_vertex = scene.vertices.size();
    region.first_index = scene.indices.size();
    region.vertex_count = vertex_count;
    region.index_count = index_count;
    scene.vertices.resize(region.base_vertex + vertex_count);
    scene.indices.resize(region.first_index + index_count);
    return region;
}

// Points just past what the region has written so far.
SceneVertex* region_vertices(Scene& scene, const DrawRegion& region) {
    return scene.vertices.data() + region.base_vertex + region.vertices_written;
}

std::uint32_t* region_indices(Scene& scene, const DrawRegion& region) {
    return scene.indices.data() + region.first_index + region.indices_written;
}

void region_add_box(Scene& scene, DrawRegion& region, Vec3 centre, Vec3 half, const Mat3& axes,
                    const BoxTexture& texture) {
    // Checked only in builds with assertions enabled.
    assert(region.vertices_written + BOX_VERTICES <= region.vertex_count);
    assert(region.indices_written + BOX_INDICES <= region.index_count);
    write_box(region_vertices(scene, region), region_indices(scene, region),
              static_cast<std::uint32_t>(region.vertices_written), centre, half, axes, texture);
    region.vertices_written += BOX_VERTICES;
    region.indices_written += BOX_INDICES;
}

void close_draw_region(Scene& scene, const DrawRegion& region, std::uint32_t material) {
    // The region must be filled exactly, as bounds are taken over all vertex_count vertices.
    assert(region.vertices_written == region.vertex_count && region.indices_written == region.index_count);
    if (region.index_count == 0) return;
    append_draw(scene, region.first_index, region.index_count, region.base_vertex, region.vertex_count, material);
}

}  // namespace ilvo
