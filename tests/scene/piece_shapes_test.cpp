/*
 * Checks the collider boxes of each piece kind: none for floors and stairs, and the count and
 * door-opening edges for the rest.
 */
#include "scene/piece_shapes.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(PieceColliderBoxes, KindsAndCounts) {
    EXPECT_TRUE(piece_collider_boxes(PieceKind::floor).empty());
    EXPECT_TRUE(piece_collider_boxes(PieceKind::stairs).empty());
    EXPECT_EQ(piece_collider_boxes(PieceKind::wall).size(), 1u);
    EXPECT_EQ(piece_collider_boxes(PieceKind::wall_door).size(), 3u);
    EXPECT_EQ(piece_collider_boxes(PieceKind::wall_window).size(), 4u);
    EXPECT_EQ(piece_collider_boxes(PieceKind::chest).size(), 1u);
    EXPECT_EQ(piece_collider_boxes(PieceKind::kiln).size(), 2u);
    // The door opening: 1 m wide, 2.2 m high.
    const auto door = piece_collider_boxes(PieceKind::wall_door);
    // The door's boxes come in order: left of the opening, right of it, then above it.
    EXPECT_EQ(door[0].max.x, -0.5f);
    EXPECT_EQ(door[1].min.x, 0.5f);
    EXPECT_EQ(door[2].min.y, 2.2f);
}

}  // namespace
}  // namespace ilvo
