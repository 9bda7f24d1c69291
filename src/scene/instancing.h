#pragma once
// Copies of the scene's prop models and building-piece meshes placed in the
// world as draws. The scene holds each model and mesh once; assembly places
// the street furniture into the static draws with these, and the client fills
// its per-frame lists (dropped items, pieces, the build ghost) the same way.

#include "scene/geometry.h"
#include "scene/piece_kind.h"
#include "scene/scene.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ilvo {

// ((c0 x + c1 y) + c2 z) + c3 with c0 to c3 the matrix columns.
Vec3 transform_point(const Mat4& m, Vec3 p);

// The axis-aligned box around the eight transformed corners of the box.
Aabb transform_aabb(const Mat4& m, const Aabb& box);

// Appends one static draw per part of the named model, turned by pitch about
// its X axis and then by yaw about the vertical (degrees) and lifted so that
// its lowest point rests at position.y; with colliders set, also its world box
// unless that box is 0.3 m high or less. A missing or empty model adds nothing.
void place_model(Scene& scene, std::string_view name, Vec3 position, float yaw_degrees, float pitch_degrees,
                 bool colliders);

// Appends one draw per part of the named model with the matrix as given.
void instance_model(const Scene& scene, std::string_view name, const Mat4& matrix, std::vector<SceneDraw>& draws);

// Appends the mesh of the piece kind in the material: with a ghost colour in
// the ghost material, tinted by it and casting no shadow; otherwise in its own
// material, darkened by shade when it is below 0.999.
void instance_piece_mesh(const Scene& scene, PieceKind kind, PieceMaterial material, const Mat4& matrix, float shade,
                         const std::optional<Rgba>& ghost, std::vector<SceneDraw>& draws);

}  // namespace ilvo
