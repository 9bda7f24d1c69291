/*
 * Tests the camera and shadow matrix helpers. It covers the reverse-Z perspective, look_at,
 * camera_forward and mat4_inverse for the view, cascade_light_matrix, cascade_place and
 * cascade_matrix for the sun's cascades, and frustum_planes with aabb_in_frustum for culling. A
 * Mat4 is column-major, so elements 12 to 14 hold the translation and expect_near reports index i
 * as column i / 4, row i % 4. Several tests feed one helper's output into another, as a look_at
 * view into a view-projection that is then inverted.
 */
#include "renderer/matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/frame_uniforms.h"

namespace ilvo {
namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

void expect_near(const Mat4& actual, const Mat4& expected, float tolerance) {
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element (column " << i / 4 << ", row " << i % 4 << ")";
    }
}

TEST(Projection, ReverseZElementsForTheGameCamera) {
    const float aspect = 16.0f / 9.0f;
    const Mat4 p = perspective_reverse_z(CAMERA_FOV, aspect, CAMERA_NEAR, CAMERA_FAR);
    // The y scale is the magnitude of p[5], 1.48256, which is 1 / tan 34°, so the projection's
    // vertical half-angle is 34 degrees. The x scale is that divided by the aspect ratio, and the
    // negative sign of p[5] flips y.
    EXPECT_NEAR(p[0], 1.0f / (aspect * std::tan(34.0f * DEG)), 1e-6f);
    EXPECT_NEAR(p[5], -1.4825610f, 1e-6f);
    // p[11] = -1 makes w the view distance -z, so depth is (p[10]·z + p[14]) / -z. The next test's
    // far-to-0 condition then gives p[14] = p[10] · far, so these two elements pin both planes.
    EXPECT_NEAR(p[10], 2.5000625e-5f, 1e-10f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_NEAR(p[14], 0.0500012f, 1e-7f);
    // Every other element is exactly zero: no skew, and no w term from x, y or the constant.
    for (const std::size_t zero : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(p[zero], 0.0f) << zero;
}

TEST(Projection, NearPlaneMapsToOneAndFarPlaneToZero) {
    const Mat4 p = perspective_reverse_z(CAMERA_FOV, 1.5f, CAMERA_NEAR, CAMERA_FAR);
    const Vec4 near = mat4_transform(p, {0.0f, 0.0f, -CAMERA_NEAR, 1.0f});
    const Vec4 far = mat4_transform(p, {0.0f, 0.0f, -CAMERA_FAR, 1.0f});
    EXPECT_NEAR(near[2] / near[3], 1.0f, 1e-6f);
    EXPECT_NEAR(far[2] / far[3], 0.0f, 1e-6f);
    // Up in the world is up on screen: Vulkan's y points down.
    const Vec4 up = mat4_transform(p, {0.0f, 1.0f, -5.0f, 1.0f});
    EXPECT_LT(up[1] / up[3], 0.0f);
}

TEST(LookAt, MovesTheEyeToTheOriginLookingDownMinusZ) {
    const Vec3 eye{3.0f, 2.0f, 5.0f};
    const Mat4 view = look_at(eye, eye + Vec3{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const Vec4 at_eye = mat4_transform(view, {eye.x, eye.y, eye.z, 1.0f});
    EXPECT_NEAR(at_eye[0], 0.0f, 1e-6f);
    EXPECT_NEAR(at_eye[1], 0.0f, 1e-6f);
    EXPECT_NEAR(at_eye[2], 0.0f, 1e-6f);
    const Vec4 ahead = mat4_transform(view, {eye.x + 4.0f, eye.y, eye.z, 1.0f});
    EXPECT_NEAR(ahead[2], -4.0f, 1e-5f);
    const Vec4 above = mat4_transform(view, {eye.x, eye.y + 1.0f, eye.z, 1.0f});
    EXPECT_NEAR(above[1], 1.0f, 1e-6f);
    // Looking along +X, +Z lies to the right.
    const Vec4 right = mat4_transform(view, {eye.x, eye.y, eye.z + 1.0f, 1.0f});
    EXPECT_NEAR(right[0], 1.0f, 1e-6f);
}

TEST(CameraForward, YawZeroLooksAlongMinusZ) {
    const Vec3 f = camera_forward(0.0f, 0.0f);
    EXPECT_NEAR(f.x, 0.0f, 1e-7f);
    EXPECT_NEAR(f.z, -1.0f, 1e-7f);
    // Yaw turns the view from -z toward +x as it grows, and pitch raises y by its sine: 30 degrees
    // gives 0.5.
    const Vec3 east = camera_forward(90.0f * DEG, 0.0f);
    EXPECT_NEAR(east.x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera_forward(0.0f, 30.0f * DEG).y, 0.5f, 1e-6f);
}

TEST(MatrixInverse, KnownInverses) {
    const struct {
        const char* name;
        Mat4 m;
        Mat4 inverse;
    } cases[] = {
        {"identity", IDENTITY_MAT4, IDENTITY_MAT4},
        {"translation",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 5, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 2, -5, 1}},
        {"scale",
         {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1},
         {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}},
        {"quarter turn about Y",
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
         {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
        // Columns (2,0,0,0), (1,1,0,0), (0,0,1,0), (0,0,0,1): a shear.
        {"shear",
         {2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         {0.5f, 0, 0, 0, -0.5f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Tags each element failure reported by expect_near with the case's name.
        SCOPED_TRACE(c.name);
        expect_near(mat4_inverse(c.m), c.inverse, 1e-6f);
    }
}

TEST(MatrixInverse, UndoesTheCameraViewProjection) {
    const Vec3 eye{12.0f, 1.7f, -40.0f};
    const Mat4 view = look_at(eye, eye + camera_forward(0.7f, -0.2f), {0.0f, 1.0f, 0.0f});
    const Mat4 view_proj = mat4_mul(perspective_reverse_z(CAMERA_FOV, 1.7f, CAMERA_NEAR, CAMERA_FAR), view);
    // The product passes through many float operations, and the projection's depth elements are
    // tiny next to its others, so the tolerance is far looser than the exact cases'.
    expect_near(mat4_mul(mat4_inverse(view_proj), view_proj), IDENTITY_MAT4, 1e-3f);
}

TEST(CascadeLightMatrix, OriginStaysWhileTheCameraMovesWithinATexel) {
    const float half_width = 12.0f;
    // One cascade texel in world units: the cascade spans 2 · half_width across CASCADE_RESOLUTION
    // texels.
    const float texel = 2.0f * half_width / CASCADE_RESOLUTION;
    const Vec3 forward = camera_forward(0.3f, -0.1f);
    const Vec3 start{10.0f, 1.7f, 20.0f};
    const Mat4 first = cascade_light_matrix(SUN_DIRECTION, start, forward, half_width, CASCADE_RESOLUTION);
    // Find a start whose projected centre sits mid-texel by probing moves
    // smaller than a quarter texel: at most one of them crosses a texel
    // edge along each light axis, so most leave the matrix's x and y alone.
    int unchanged = 0;
    // The moves are 0.03 texel each, 0.24 in all, which stays under the quarter texel. With two
    // light axes, at most two of the eight moves can change elements 12 and 13, hence the bound of
    // six.
    for (int step = 1; step <= 8; ++step) {
        const Vec3 moved = start + Vec3{texel * 0.03f * static_cast<float>(step), 0.0f, 0.0f};
        const Mat4 after = cascade_light_matrix(SUN_DIRECTION, moved, forward, half_width, CASCADE_RESOLUTION);
        if (after[12] == first[12] && after[13] == first[13]) ++unchanged;
    }
    EXPECT_GE(unchanged, 6);
    // A move of many texels moves the cascade.
    const Mat4 far = cascade_light_matrix(SUN_DIRECTION, start + Vec3{texel * 40.0f, 0.0f, 0.0f}, forward, half_width,
                                          CASCADE_RESOLUTION);
    EXPECT_NE(far[12], first[12]);
}

TEST(CascadeLightMatrix, CoversTheCentreAheadOfTheCamera) {
    const Vec3 eye{-100.0f, 2.0f, 50.0f};
    const Vec3 forward = camera_forward(-1.0f, 0.0f);
    for (const float e : CASCADE_EXTENTS) {
        const Mat4 m = cascade_light_matrix(SUN_DIRECTION, eye, forward, e, CASCADE_RESOLUTION);
        // The cascade's centre is 0.45 of its half-width ahead of the eye. Snapping the origin to
        // the texel grid may move it off the clip origin by up to one texel, 2 /
        // CASCADE_RESOLUTION in clip units.
        const Vec3 centre = eye + forward * (0.45f * e);
        const Vec4 q = mat4_transform(m, {centre.x, centre.y, centre.z, 1.0f});
        EXPECT_LE(std::abs(q[0]), 2.0f / CASCADE_RESOLUTION + 1e-4f) << e;
        EXPECT_LE(std::abs(q[1]), 2.0f / CASCADE_RESOLUTION + 1e-4f) << e;
        EXPECT_NEAR(q[2], 0.5f, 1e-3f) << "the centre lies mid-depth";
        // Along the sun, nearer the light is nearer depth 0.
        const Vec3 toward_sun = centre + SUN_DIRECTION * 10.0f;
        EXPECT_LT(mat4_transform(m, {toward_sun.x, toward_sun.y, toward_sun.z, 1.0f})[2], q[2]) << e;
    }
}

TEST(CascadeMatrix, AHeldDepthMovesOnlyTheDepthRangeAndAShiftOnlyTheCentre) {
    const CascadePlace place = cascade_place(SUN_DIRECTION, {30.0f, 1.7f, -20.0f}, camera_forward(0.4f, -0.05f),
                                             CASCADE_EXTENTS[3], CASCADE_RESOLUTION);
    const Mat4 at_place = cascade_matrix(SUN_DIRECTION, place, CASCADE_EXTENTS[3], CASCADE_RESOLUTION);
    CascadePlace deeper = place;
    deeper.depth += 5.0f;
    CascadePlace shifted = place;
    shifted.column += 3;
    shifted.row -= 2;
    const Mat4 held = cascade_matrix(SUN_DIRECTION, deeper, CASCADE_EXTENTS[3], CASCADE_RESOLUTION);
    const Mat4 moved = cascade_matrix(SUN_DIRECTION, shifted, CASCADE_EXTENTS[3], CASCADE_RESOLUTION);
    // Changing only the depth must leave every element but 14, the z translation, bit for bit
    // equal. Changing only the column and row must leave all but the x and y translations, 12 and
    // 13.
    for (std::size_t k = 0; k < 16; ++k) {
        if (k != 14) {
            EXPECT_EQ(held[k], at_place[k]) << k;
        }
        if (k != 12 && k != 13) {
            EXPECT_EQ(moved[k], at_place[k]) << k;
        }
    }
    EXPECT_NE(held[14], at_place[14]);
    // Three texels right and two down of clip space, 2 / 2048 each.
    EXPECT_NEAR(moved[12] - at_place[12], -3.0f * 2.0f / CASCADE_RESOLUTION, 1e-5f);
    EXPECT_NEAR(moved[13] - at_place[13], 2.0f * 2.0f / CASCADE_RESOLUTION, 1e-5f);
}

// A camera far out or at a position that is not a number: the place
// saturates where a plain conversion would be undefined. Along +x the
// light view's x axis points away and its y axis toward the camera.
TEST(CascadePlace, FarOutOrNotANumberTheColumnAndRowSaturate) {
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    constexpr float INF = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected column and row hold for every cascade extent, so saturation does not depend on
    // texel size. Not a number gives 0. In the last case both infinities reach the column, where
    // they meet as not a number and give 0, while the row still saturates high as for +x alone.
    const struct {
        const char* name;
        Vec3 position;
        std::int32_t column, row;
    } cases[] = {
        {"far out along +x", {1e12f, 0.0f, 0.0f}, LOW, HIGH},
        {"far out along -x", {-1e12f, 0.0f, 0.0f}, HIGH, LOW},
        {"at +infinity", {INF, 0.0f, 0.0f}, LOW, HIGH},
        {"at -infinity", {-INF, 0.0f, 0.0f}, HIGH, LOW},
        {"not a number", {nan, 1.7f, 0.0f}, 0, 0},
        {"infinities that meet in the column only", {INF, 0.0f, INF}, 0, HIGH},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < CASCADE_EXTENTS.size(); ++i) {
            const CascadePlace place = cascade_place(SUN_DIRECTION, c.position, camera_forward(0.0f, 0.0f),
                                                     CASCADE_EXTENTS[i], CASCADE_RESOLUTION);
            EXPECT_EQ(place.column, c.column) << c.name << ", cascade " << i;
            EXPECT_EQ(place.row, c.row) << c.name << ", cascade " << i;
        }
    }
}

TEST(FrustumPlanes, OfAPartOfTheClipVolumeKeepOnlyBoxesReachingIt) {
    // Clip x and y from 0.5 to 1 of the identity.
    const FrustumPlanes corner = frustum_planes(IDENTITY_MAT4, 0.5f, 1.0f, 0.5f, 1.0f);
    EXPECT_TRUE(aabb_in_frustum(corner, {{0.6f, 0.6f, 0.2f}, {0.7f, 0.7f, 0.3f}}));
    // The box's corner at (0.5, 0.5) lies on two planes at once, and contact with a plane counts
    // as inside.
    EXPECT_TRUE(aabb_in_frustum(corner, {{0.0f, 0.0f, 0.2f}, {0.5f, 0.5f, 0.3f}})) << "touching the corner";
    EXPECT_FALSE(aabb_in_frustum(corner, {{0.0f, 0.6f, 0.2f}, {0.4f, 0.7f, 0.3f}})) << "left of it";
    EXPECT_FALSE(aabb_in_frustum(corner, {{0.6f, 1.1f, 0.2f}, {0.7f, 1.2f, 0.3f}})) << "above it";
}

TEST(FrustumPlanes, OfTheIdentityAreTheClipVolume) {
    const FrustumPlanes planes = frustum_planes(IDENTITY_MAT4);
    // Each plane (a, b, c, d) keeps points with a·x + b·y + c·z + d ≥ 0, here x ≥ -1, x ≤ 1, y ≥
    // -1, y ≤ 1, z ≥ 0 and z ≤ 1.
    const FrustumPlanes expected{
        {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}}};
    EXPECT_EQ(planes, expected);
}

TEST(AabbInFrustum, KeepsBoxesInsideOrAcrossAPlaneAndRejectsBoxesOutsideOne) {
    // Clip volume of the identity: x and y in -1..1, z in 0..1.
    const FrustumPlanes planes = frustum_planes(IDENTITY_MAT4);
    const struct {
        const char* name;
        Aabb box;
        bool kept;
    } cases[] = {
        {"inside", {{-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}}, true},
        {"across the right plane", {{0.9f, 0.0f, 0.5f}, {3.0f, 0.1f, 0.6f}}, true},
        {"across the near plane", {{0.0f, 0.0f, -1.0f}, {0.1f, 0.1f, 0.5f}}, true},
        {"touching the far plane", {{0.0f, 0.0f, 1.0f}, {0.1f, 0.1f, 2.0f}}, true},
        {"enclosing the volume", {{-5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, 5.0f}}, true},
        {"beyond the left plane", {{-3.0f, 0.0f, 0.5f}, {-1.01f, 0.1f, 0.6f}}, false},
        {"above the top plane", {{0.0f, 1.5f, 0.5f}, {0.1f, 2.0f, 0.6f}}, false},
        {"behind the near plane", {{0.0f, 0.0f, -2.0f}, {0.1f, 0.1f, -0.01f}}, false},
        {"beyond the far plane", {{0.0f, 0.0f, 1.01f}, {0.1f, 0.1f, 3.0f}}, false},
    };
    // A box is dropped only when it lies wholly outside one plane. Touching a plane, straddling
    // one or enclosing the volume keeps it, while ending 0.01 past the left plane is enough to
    // drop it.
    for (const auto& c : cases) EXPECT_EQ(aabb_in_frustum(planes, c.box), c.kept) << c.name;
}

}  // namespace
}  // namespace ilvo
