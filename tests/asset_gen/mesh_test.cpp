/*
 * Tests the mesh builders through two measures: the signed volume a closed triangle set encloses,
 * which is positive only when faces wind counter-clockwise seen from outside, and the direction of
 * the vertex normals. Each test builds one Primitive on a Frame made with at and turned. It then
 * compares vertex counts, volumes, normals or texture coordinates with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "asset_gen/mesh.h"

namespace ilvo::assets {
namespace {

// Positive when the faces wind counter-clockwise seen from outside.
float signed_volume(const Primitive& prim) {
    float volume = 0.0f;
    // Sums the signed volumes of the tetrahedra that join the origin to each triangle; for a
    // closed surface the total does not depend on where the origin lies, and leftover indices that
    // do not make a whole triangle are skipped.
    for (std::size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
        const Vec3 a = prim.positions[prim.indices[t]];
        const Vec3 b = prim.positions[prim.indices[t + 1]];
        const Vec3 c = prim.positions[prim.indices[t + 2]];
        volume += dot(a, cross(b, c)) / 6.0f;
    }
    return volume;
}

TEST(MeshShapes, TurnedBoxEnclosesItsVolumeWithFaceNormalsOutwards) {
    Primitive prim;
    // The box is turned about two axes and moved off the origin, so that neither check can pass
    // merely because the geometry is axis-aligned or centred.
    const Frame frame = turned(turned(at({1.0f, 2.0f, -3.0f}), 1, 30.0f), 0, 20.0f);
    add_box(prim, frame, {0.5f, 0.25f, 1.0f}, 1.0f);
    // 24 positions is 6 faces of 4 unshared corners each, so that every face keeps its own normal;
    // 36 indices is 6 faces of 2 triangles of 3 indices.
    ASSERT_EQ(prim.positions.size(), 24u);
    ASSERT_EQ(prim.indices.size(), 36u);
    // Half extents of 0.5, 0.25 and 1 give a box of 1 by 0.5 by 2, which is 1 cubic unit, or 8
    // times the product of the halves.
    EXPECT_NEAR(signed_volume(prim), 8.0f * 0.5f * 0.25f * 1.0f, 1e-4f);
    for (std::size_t k = 0; k < prim.positions.size(); ++k) {
        // On a box, the offset from the centre to any corner of a face has a positive dot product
        // with that face's outward normal.
        EXPECT_GT(dot(prim.normals[k], prim.positions[k] - frame.origin), 0.0f) << k;
    }
}

TEST(MeshShapes, LatheWithRepeatedPointsMakesFlatCapsAndStraightSides) {
    // A closed cylinder: bottom cap, side, top cap, split at the rims.
    const std::vector<ProfilePoint> profile = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f},
                                               {0.5f, 2.0f}, {0.5f, 2.0f}, {0.0f, 2.0f}};
    constexpr int SEGMENTS = 16;
    Primitive prim;
    add_lathe(prim, at({}), profile, SEGMENTS, 1.0f);
    // 16 segments inscribe a 16-gon of radius 0.5, whose area is ½·n·r²·sin(2π/n) =
    // ½·16·0.25·sin(π/8) ≈ 0.765; times the height of 2, the expected volume is about 1.531.
    const float polygon_area = 0.5f * SEGMENTS * 0.25f * std::sin(2.0f * PI / SEGMENTS);
    EXPECT_NEAR(signed_volume(prim), polygon_area * 2.0f, 1e-4f);
    for (std::size_t k = 0; k < prim.positions.size(); ++k) {
        const Vec3 p = prim.positions[k];
        const Vec3 n = prim.normals[k];
        // r² < 0.2 keeps only cap vertices inside the rim radius of 0.5, where r² is 0.25, so the
        // split rim vertices are left out of the cap check.
        if (p.x * p.x + p.z * p.z < 0.2f) {
            EXPECT_NEAR(n.y, p.y > 1.0f ? 1.0f : -1.0f, 1e-5f) << "cap point " << k;
        } else if (p.y > 0.0f && p.y < 2.0f) {
            EXPECT_NEAR(n.y, 0.0f, 1e-5f) << "side point " << k;
        }
    }
}

TEST(MeshShapes, LatheSideRepeatsTextureAWholeNumberOfTimesAround) {
    const std::vector<ProfilePoint> profile = {{0.3f, 0.0f}, {0.3f, 1.0f}};
    Primitive prim;
    add_lathe(prim, at({}), profile, 24, 0.5f);
    // 24 columns plus the seam column, on two rows.
    ASSERT_EQ(prim.positions.size(), 50u);
    // u starts at 0 and reaches a whole, positive number at the seam column, which repeats the
    // first column's position; the texture therefore wraps without a jump.
    EXPECT_EQ(prim.uvs[0].x, 0.0f);
    const float seam_u = prim.uvs[24].x;
    EXPECT_EQ(seam_u, std::round(seam_u));
    EXPECT_GT(seam_u, 0.0f);
    EXPECT_EQ(prim.positions[24].x, prim.positions[0].x);
}

TEST(MeshShapes, ExtrusionEnclosesOutlineAreaTimesLength) {
    // A right triangle of legs 1 and 2, counter-clockwise, swept 3 m.
    const std::vector<Vec2> outline = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 2.0f}};
    Primitive prim;
    // Rotation and translation leave volume unchanged, so the turn through 90° and the move to z =
    // 5 must not change the result.
    add_extrusion(prim, turned(at({0.0f, 0.0f, 5.0f}), 1, 90.0f), outline, 1.5f, 1.0f);
    EXPECT_NEAR(signed_volume(prim), 1.0f * 3.0f, 1e-4f);
}

TEST(MeshShapes, FlippedGridFacesTheOtherWay) {
    const std::vector<std::vector<Vec3>> rows = {{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                                                 {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}}};
    Primitive up;
    // The same flat grid is built with the last flag set and then cleared; the test requires +Y
    // normals in the first case and −Y normals in the second.
    add_grid(up, rows, false, true, 1.0f);
    Primitive down;
    add_grid(down, rows, false, false, 1.0f);
    ASSERT_EQ(up.indices.size(), 6u);
    EXPECT_NEAR(up.normals[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(down.normals[0].y, -1.0f, 1e-6f);
    const Vec3 a = up.positions[up.indices[0]];
    // The cross product of two triangle edges checks the winding itself, not only the stored
    // normal.
    const Vec3 face = cross(up.positions[up.indices[1]] - a, up.positions[up.indices[2]] - a);
    EXPECT_GT(face.y, 0.0f);
}

TEST(MeshShapes, PlanarProjectionMapsTheSpanOntoTheUnitSquare) {
    Primitive prim;
    add_box(prim, at({}), {0.31f, 0.02f, 0.31f}, 1.0f);
    // The scale is one over the box's full width of 0.62, so every vertex, each lying at a box
    // corner, is expected to land exactly on 0 or 1 along both axes.
    project_uvs(prim, 0, {}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f / 0.62f);
    for (const Vec2 uv : prim.uvs) {
        EXPECT_TRUE(std::fabs(uv.x) < 1e-6f || std::fabs(uv.x - 1.0f) < 1e-6f) << uv.x;
        EXPECT_TRUE(std::fabs(uv.y) < 1e-6f || std::fabs(uv.y - 1.0f) < 1e-6f) << uv.y;
    }
}

}  // namespace
}  // namespace ilvo::assets
