/*
 * Generates the building pieces' render meshes. For each piece material it first loads one PBR
 * material from that material's folder. Then, for each kind, it lists the kind's boxes, bakes them
 * into one mesh through MeshBuilder and appends the vertices and indices to the scene's shared
 * lists. Each index range is recorded under its kind and material key. Wall meshes are the
 * collider boxes of piece_shapes, lengthened at their ends, while floors, stairs, chests and kilns
 * have mesh boxes of their own. The ghost material is built separately from solid textures and
 * takes no part in the piece meshes.
 */
#include "scene/piece_meshes.h"

#include "scene/materials.h"
#include "scene/mesh_builder.h"
#include "scene/piece_shapes.h"

#include <array>
#include <vector>

namespace ilvo {
namespace {

// A piece material's texture folder, given to load_pbr_material, and its repeat, given to
// mesh_add_box and also dividing each box's texture offsets in push_piece_mesh.
struct PieceMaterialFolder {
    std::string_view folder;
    float repeat = 2.0f;  // metres per texture repeat
};

// In PieceMaterial order.
constexpr std::array<PieceMaterialFolder, PIECE_MATERIAL_COUNT> PIECE_MATERIAL_FOLDERS{{
    {"rock_boulder_dry", 2.0f},
    {"broken_brick_wall", 2.0f},
    {"weathered_planks", 1.6f},
    {"red_brick_plaster_patch_02", 2.0f},
}};

// Walls reach 0.125 m past their slot's edge so that walls meeting at a
// corner close the gap.
constexpr float WALL_CORNER_OVERLAP = 0.125f;

// Takes the minimum corner's x, y, z, then the maximum corner's.
constexpr Aabb box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z) {
    return Aabb{{min_x, min_y, min_z}, {max_x, max_y, max_z}};
}

// The body, then a lid 0.03 m wider on each side and 0.12 m tall. The chest's collider is a single
// box from 0.2 to 0.9 m high instead.
constexpr std::array<Aabb, 2> CHEST_MESH{box(-0.5f, 0.2f, -0.3f, 0.5f, 0.8f, 0.3f),
                                         box(-0.53f, 0.8f, -0.33f, 0.53f, 0.92f, 0.33f)};

// The front is split around a mouth 0.6 m wide, open from 0.35 to 0.95 m high. The kiln's collider
// keeps only a solid body up to 1.7 m and the same chimney.
constexpr std::array<Aabb, 8> KILN_MESH{
    box(-0.8f, 0.2f, -0.55f, 0.8f, 1.4f, 0.8f),     // back
    box(-0.8f, 0.2f, -0.8f, -0.3f, 1.4f, -0.55f),   // front left
    box(0.3f, 0.2f, -0.8f, 0.8f, 1.4f, -0.55f),     // front right
    box(-0.3f, 0.95f, -0.8f, 0.3f, 1.4f, -0.55f),   // over the mouth
    box(-0.3f, 0.2f, -0.8f, 0.3f, 0.35f, -0.55f),   // under the mouth
    box(-0.65f, 1.4f, -0.65f, 0.65f, 1.6f, 0.65f),  // top slab
    box(-0.45f, 1.6f, -0.45f, 0.45f, 1.7f, 0.45f),  // top step
    box(0.2f, 1.7f, 0.2f, 0.6f, 2.8f, 0.6f),        // chimney
};

// Eight steps 0.25 m deep cover the 2 m cell from z = -1 to 1, each 0.4 m taller than the one
// before, so the top step reaches 3.2 m.
constexpr int STAIR_STEPS = 8;

// The kind's boxes in the piece's own frame: X along the piece, Y up from
// the base of its level, Z across.
std::vector<Aabb> piece_mesh_boxes(PieceKind kind, PieceMaterial material) {
    switch (kind) {
        case PieceKind::floor:
            // A stone floor reaches 0.3 m below its level.
            if (material == PieceMaterial::stone) return {box(-1.0f, -0.3f, -1.0f, 1.0f, 0.2f, 1.0f)};
            // Other materials lie on the level as a 0.2 m slab over the 2 x 2 m cell.
            return {box(-1.0f, 0.0f, -1.0f, 1.0f, 0.2f, 1.0f)};
        case PieceKind::wall:
        case PieceKind::wall_door:
        case PieceKind::wall_window: {
            std::vector<Aabb> boxes;
            // Each collider box is copied, and only faces at the slot ends (x = ±1) are pushed
            // out. The lintel and sill of door and window walls lie inside and keep their length,
            // while a plain wall runs from -1.125 to 1.125.
            for (Aabb b : piece_collider_boxes(kind)) {
                if (b.min.x <= -1.0f) b.min.x = b.min.x - WALL_CORNER_OVERLAP;
                if (b.max.x >= 1.0f) b.max.x = b.max.x + WALL_CORNER_OVERLAP;
                boxes.push_back(b);
            }
            return boxes;
        }
        case PieceKind::stairs: {
            // Rising towards +Z, as the stairs' ramp does.
            std::vector<Aabb> steps;
            for (int k = 0; k < STAIR_STEPS; ++k) {
                const float kf = static_cast<float>(k);
                // Step k spans z from -1 + 0.25k to -0.75 + 0.25k and is solid from the base up to
                // 0.4(k + 1). For example, k = 0 covers z -1 to -0.75 at 0.4 m, and k = 7 covers
                // 0.75 to 1 at 3.2 m.
                steps.push_back(box(-0.9f, 0.0f, -1.0f + 0.25f * kf, 0.9f, 0.4f * (kf + 1.0f), -0.75f + 0.25f * kf));
            }
            return steps;
        }
        case PieceKind::chest: return {CHEST_MESH.begin(), CHEST_MESH.end()};
        case PieceKind::kiln: return {KILN_MESH.begin(), KILN_MESH.end()};
    }
    // Reached only for a value outside the enum, and gives an empty box list.
    return {};
}

// Bakes the boxes into one range. The offsets are read before the inserts so that first_index and
// base_vertex point at the new data, and the builder's indices stay relative to base_vertex.
PieceMesh push_piece_mesh(Scene& scene, const std::vector<Aabb>& boxes, std::uint32_t material, float repeat) {
    MeshBuilder builder;
    const Mat3 identity;
    for (const Aabb& b : boxes) {
        const Vec3 centre = (b.min + b.max) * 0.5f;
        const Vec3 half = (b.max - b.min) * 0.5f;
        // The boxes are axis-aligned in the piece frame, so the rotation is the identity. Each
        // box's texture is shifted by its centre over the repeat: a centre at x 0.5, y 1.5, z 0
        // with repeat 2 gives offsets 0.25 and 0.75.
        mesh_add_box(builder, centre, half, identity, repeat, (centre.x + centre.z) / repeat, centre.y / repeat);
    }
    PieceMesh mesh;
    mesh.first_index = static_cast<std::uint32_t>(scene.indices.size());
    mesh.index_count = static_cast<std::uint32_t>(builder.indices.size());
    mesh.base_vertex = static_cast<std::uint32_t>(scene.vertices.size());
    mesh.material = material;
    // Bounds are taken from the builder's vertices, so they are in the piece's own frame.
    mesh.bounds = vertex_bounds(builder.vertices.data(), builder.vertices.size());
    scene.vertices.insert(scene.vertices.end(), builder.vertices.begin(), builder.vertices.end());
    scene.indices.insert(scene.indices.end(), builder.indices.begin(), builder.indices.end());
    return mesh;
}

}  // namespace

void build_piece_meshes(Scene& scene, std::string_view assets_dir) {
    // materials[m] holds the scene material index returned for PieceMaterial m.
    std::array<std::uint32_t, PIECE_MATERIAL_COUNT> materials{};
    for (int m = 0; m < PIECE_MATERIAL_COUNT; ++m) {
        materials[m] = load_pbr_material(scene, assets_dir, PIECE_MATERIAL_FOLDERS[m].folder);
    }
    for (int m = 0; m < PIECE_MATERIAL_COUNT; ++m) {
        const auto material = static_cast<PieceMaterial>(m);
        for (int k = 0; k < PIECE_KIND_COUNT; ++k) {
            const auto kind = static_cast<PieceKind>(k);
            // The kind loop runs inside the material loop, so the 28 ranges are appended material
            // by material.
            const PieceMesh mesh = push_piece_mesh(scene, piece_mesh_boxes(kind, material), materials[m],
                                                   PIECE_MATERIAL_FOLDERS[m].repeat);
            // Each key maps to a one-element list. Assignment replaces any earlier entry for the
            // key.
            scene.piece_meshes[PieceMeshKey{kind, material}] = {mesh};
        }
    }
}

// The returned index is the list size before push_back, which is the new material's position.
std::uint32_t add_ghost_material(Scene& scene) {
    SceneMaterial ghost;
    ghost.albedo_texture = solid_color_texture(scene, OPAQUE_WHITE, true);
    ghost.normal_texture = solid_color_texture(scene, FLAT_NORMAL, false);
    // No occlusion, roughness 160/255, no metal.
    ghost.arm_texture = solid_color_texture(scene, 0xFF00A0FFu, false);
    ghost.metallic = 0.0f;
    ghost.roughness = 1.0f;
    // Drawn with blending rather than as opaque or masked.
    ghost.alpha_mode = AlphaMode::blend;
    // Tells the renderer that the ARM texture's red channel holds occlusion, as SceneMaterial
    // defines that texture.
    ghost.occlusion_in_arm = 1;
    const auto index = static_cast<std::uint32_t>(scene.materials.size());
    scene.materials.push_back(ghost);
    return index;
}

}  // namespace ilvo
