/*
 * Turns the scene's prop models and building-piece meshes into placed draws: find_model looks a
 * model up by name, range_draw makes one draw from a mesh range and a matrix, and
 * append_model_draws does that for each part. place_model builds a yaw-pitch matrix, measures the
 * turned bounds to lift the model onto position.y, appends to the scene's static draws and may add
 * a collider. instance_model and instance_piece_mesh take the caller's matrix as given and append
 * to a caller's list, piece meshes optionally tinted as a ghost or by shade.
 */
#include "scene/instancing.h"

#include <cmath>

namespace ilvo {
namespace {

// Degrees times this gives radians (pi / 180).
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float LOWEST_COLLIDER_HEIGHT = 0.3f;  // flatter props never block
// A shade at or above this leaves the draw untinted.
constexpr float UNSHADED = 0.999f;

const SceneModel* find_model(const Scene& scene, std::string_view name) {
    const auto found = scene.models.find(name);
    return found == scene.models.end() ? nullptr : &found->second;
}

// The world box is the box around the eight transformed corners of the range's bounds, so a turned
// draw's world box is usually looser than its contents.
SceneDraw range_draw(const MeshRange& range, const Mat4& matrix) {
    SceneDraw draw;
    draw.transform = matrix;
    draw.first_index = range.first_index;
    draw.index_count = range.index_count;
    draw.base_vertex = range.base_vertex;
    draw.material = range.material;
    draw.local_bounds = range.bounds;
    draw.world_bounds = transform_aabb(matrix, range.bounds);
    return draw;
}

void append_model_draws(const SceneModel& model, const Mat4& matrix, std::vector<SceneDraw>& draws) {
    for (const ModelPart& part : model.parts) draws.push_back(range_draw(part, matrix));
}

// Ry(yaw) Rx(pitch): the pitch turns first, about the model's X axis.
Mat4 yaw_pitch_matrix(float yaw, float pitch) {
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cp = std::cos(pitch);
    const float sp = std::sin(pitch);
    // Column-major: yaw 90 and pitch 0 give cy = 0 and sy = 1, so the first column is (0, 0, -1)
    // and local +X points along world -Z; the translation stays zero for the caller to set.
    return Mat4{cy, 0.0f, -sy, 0.0f, sy * sp, cp, cy * sp, 0.0f, sy * cp, -sp, cy * cp, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

Vec3 transform_point(const Mat4& m, Vec3 p) {
    // Translation sits in m[12..14]; the point is taken with w = 1 and nothing is divided by w.
    return {((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12], ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13],
            ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14]};
}

Aabb transform_aabb(const Mat4& m, const Aabb& box) {
    Aabb out = EMPTY_AABB;
    for (const float x : {box.min.x, box.max.x}) {
        for (const float y : {box.min.y, box.max.y}) {
            for (const float z : {box.min.z, box.max.z}) grow(out, transform_point(m, {x, y, z}));
        }
    }
    return out;
}

void place_model(Scene& scene, std::string_view name, Vec3 position, float yaw_degrees, float pitch_degrees,
                 bool colliders) {
    const SceneModel* model = find_model(scene, name);
    if (model == nullptr || model->parts.empty()) return;
    Mat4 matrix = yaw_pitch_matrix(yaw_degrees * DEGREES_TO_RADIANS, pitch_degrees * DEGREES_TO_RADIANS);
    // Measured before any translation, so turned.min.y is the lowest point relative to the origin:
    // bounds from y = -0.5 to 1.5 with no pitch give a translation of position.y + 0.5, and the
    // bottom lands on position.y.
    const Aabb turned = transform_aabb(matrix, model->bounds);
    matrix[12] = position.x;
    matrix[13] = position.y - turned.min.y;
    matrix[14] = position.z;
    append_model_draws(*model, matrix, scene.draws);
    if (!colliders) return;
    // Measured again with the translation, giving the box in world space.
    const Aabb world = transform_aabb(matrix, model->bounds);
    // A box exactly 0.3 m high is not added.
    if (world.max.y - world.min.y > LOWEST_COLLIDER_HEIGHT) scene.colliders.push_back(world);
}

// Unlike place_model, nothing is lifted or turned, and a missing model appends nothing.
void instance_model(const Scene& scene, std::string_view name, const Mat4& matrix, std::vector<SceneDraw>& draws) {
    if (const SceneModel* model = find_model(scene, name)) append_model_draws(*model, matrix, draws);
}

void instance_piece_mesh(const Scene& scene, PieceKind kind, PieceMaterial material, const Mat4& matrix, float shade,
                         const std::optional<Rgba>& ghost, std::vector<SceneDraw>& draws) {
    // A kind and material pair without meshes draws nothing.
    const auto found = scene.piece_meshes.find(PieceMeshKey{kind, material});
    if (found == scene.piece_meshes.end()) return;
    for (const PieceMesh& mesh : found->second) {
        SceneDraw draw = range_draw(mesh, matrix);
        // A ghost replaces the material and drops the shadow, and shade is then ignored.
        if (ghost) {
            draw.flags = DRAW_USE_TINT;
            draw.tint = *ghost;
            draw.material = scene.ghost_material;
            draw.no_shadow = 1;
        } else if (shade < UNSHADED) {
            draw.flags = DRAW_USE_TINT;
            // A grey tint with full alpha: shade 0.6 gives (0.6, 0.6, 0.6, 1).
            draw.tint = Rgba{shade, shade, shade, 1.0f};
        }
        draws.push_back(draw);
    }
}

}  // namespace ilvo
