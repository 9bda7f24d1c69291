#pragma once
// The solid parts of each building-piece kind in the piece's own frame: what
// the collision world blocks and what the piece meshes are built from.
// Floors and stairs have none; they are walked on, not walked into.

#include "scene/geometry.h"
#include "scene/piece_kind.h"

#include <span>

namespace ilvo {

std::span<const Aabb> piece_collider_boxes(PieceKind kind);

}  // namespace ilvo
