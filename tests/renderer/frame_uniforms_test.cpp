/*
 * Checks FrameUniforms against the byte layout the shaders read, and the values frame_uniforms
 * fills in from a FrameView and a SkyBake. small_bake and test_view give fixed inputs, so most
 * fields compare exactly. The inverse projection is checked entry by entry for exact zeros across
 * several window shapes, and the AO debug flag must change nothing but one component.
 */
#include "renderer/frame_uniforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "renderer/push_constants.h"

namespace ilvo {
namespace {

// Seven levels, and SH coefficients whose first channel grows by 0.1 per index, so coefficient 3
// reads {0.3, 0.2, 0.3}.
SkyBake small_bake() {
    SkyBake bake;
    bake.levels.resize(7);
    for (std::size_t i = 0; i < bake.sh_irradiance.size(); ++i) {
        bake.sh_irradiance[i] = {0.1f * static_cast<float>(i), 0.2f, 0.3f};
    }
    bake.sun_color = {8.0f, 7.0f, 6.0f};
    bake.sun_radiance = {80000.0f, 70000.0f, 60000.0f};
    return bake;
}

FrameView test_view(bool ao_debug) {
    const CameraPose camera{{10.0f, 1.7f, -30.0f}, 0.5f, -0.1f};
    // The fields are the pose, the window width and height, the AO debug flag, and the cascade
    // placement for that pose.
    return {camera, 1920, 1080, ao_debug, cascade_places(camera)};
}

TEST(FrameUniforms, LayoutMatchesTheShadersBlock) {
    // Four matrices take 0 to 255, and four cascade matrices 320 to 575. Nine vec4 fields of 16
    // bytes each then run from 576 to 719. Nine SH vec4s fill 720 to 863, giving 864 bytes in all.
    // The push constants must be exactly 128 bytes.
    EXPECT_EQ(sizeof(FrameUniforms), 864u);
    const struct {
        const char* field;
        std::size_t offset;
        std::size_t expected;
    } fields[] = {
        {"view", offsetof(FrameUniforms, view), 0},
        {"proj", offsetof(FrameUniforms, proj), 64},
        {"view_proj", offsetof(FrameUniforms, view_proj), 128},
        {"inv_view_proj", offsetof(FrameUniforms, inv_view_proj), 192},
        {"inv_proj", offsetof(FrameUniforms, inv_proj), 256},
        {"cascade_view_proj", offsetof(FrameUniforms, cascade_view_proj), 320},
        {"camera_pos", offsetof(FrameUniforms, camera_pos), 576},
        {"sun_dir", offsetof(FrameUniforms, sun_dir), 592},
        {"sun_color", offsetof(FrameUniforms, sun_color), 608},
        {"sun_disc", offsetof(FrameUniforms, sun_disc), 624},
        {"fog", offsetof(FrameUniforms, fog), 640},
        {"cascade_extents", offsetof(FrameUniforms, cascade_extents), 656},
        {"shadow_sky", offsetof(FrameUniforms, shadow_sky), 672},
        {"viewport", offsetof(FrameUniforms, viewport), 688},
        {"ao", offsetof(FrameUniforms, ao), 704},
        {"sh_irradiance", offsetof(FrameUniforms, sh_irradiance), 720},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected) << f.field;
    EXPECT_EQ(sizeof(DrawPushConstants), 128u);
}

TEST(FrameUniforms, HoldTheFixedLightingValues) {
    const FrameUniforms u = frame_uniforms(test_view(false), small_bake());
    EXPECT_EQ(u.camera_pos[0], 10.0f);
    const Vec4 sun{-0.6672841f, 0.5919456f, -0.4520312f, 0.0f};
    // A w of 0 marks a direction; the tolerance allows for rounding in normalising it.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(u.sun_dir[i], sun[i], 1e-7f) << i;
    EXPECT_EQ(u.sun_color, (Vec4{8.0f, 7.0f, 6.0f, 0.56f}));
    EXPECT_EQ(u.sun_disc, (Vec4{80000.0f, 70000.0f, 60000.0f, 0.99998909f}));
    EXPECT_EQ(u.fog, (Vec4{0.0045f, 0.06f, 0.0f, 0.8f}));
    EXPECT_EQ(u.cascade_extents, (Vec4{12.0f, 40.0f, 130.0f, 420.0f}));
    EXPECT_EQ(u.shadow_sky, (Vec4{0.000244140625f, 1.5f, 7.0f, 0.42f}));
    // The last two components are the reciprocals of the width and height, so shaders can multiply
    // rather than divide.
    EXPECT_EQ(u.viewport, (Vec4{1920.0f, 1080.0f, 1.0f / 1920.0f, 1.0f / 1080.0f}));
    EXPECT_EQ(u.ao, (Vec4{1.5f, 1.35f, 160.0f, 0.0f}));
    EXPECT_EQ(u.sh_irradiance[3], (Vec4{0.3f, 0.2f, 0.3f, 0.0f}));
    // Both are compared exactly, so frame_uniforms must build them with these same calls, not its
    // own arithmetic.
    EXPECT_EQ(u.view_proj, mat4_mul(u.proj, u.view));
    EXPECT_EQ(u.inv_proj, mat4_inverse(u.proj));
}

// The AO programs multiply only the five entries of the inverse projection
// that are not zero: every other entry must be an exact zero, whatever the
// window's shape.
TEST(FrameUniforms, TheInverseProjectionIsZeroButForFiveEntries) {
    const struct {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
    } windows[] = {
        {"full HD", 1920, 1080},
        {"odd sizes", 1279, 721},
        {"one pixel", 1, 1},
        {"portrait", 600, 1400},
    };
    constexpr std::array<std::size_t, 5> used{0, 5, 11, 14, 15};  // [0][0], [1][1], [2][3], [3][2], [3][3]
    for (const auto& window : windows) {
        const CameraPose camera{{10.0f, 1.7f, -30.0f}, 0.5f, -0.1f};
        const FrameView view{camera, window.width, window.height, false, cascade_places(camera)};
        const Mat4 inverse = frame_uniforms(view, small_bake()).inv_proj;
        for (std::size_t i = 0; i < inverse.size(); ++i) {
            // Every other entry must compare equal to 0.0f exactly; a tiny rounding residue fails
            // the test.
            const bool is_used = std::find(used.begin(), used.end(), i) != used.end();
            if (is_used) {
                EXPECT_NE(inverse[i], 0.0f) << window.name << " entry " << i;
            } else {
                EXPECT_EQ(inverse[i], 0.0f) << window.name << " entry " << i;
            }
        }
    }
}

TEST(FrameUniforms, TheAoDebugViewChangesOnlyTheLastAoComponent) {
    FrameUniforms plain = frame_uniforms(test_view(false), small_bake());
    const FrameUniforms debug = frame_uniforms(test_view(true), small_bake());
    // After copying the flag across, a byte comparison of the whole struct shows no other byte
    // differs.
    EXPECT_EQ(plain.ao[3], 0.0f);
    EXPECT_EQ(debug.ao[3], 1.0f);
    plain.ao[3] = 1.0f;
    EXPECT_EQ(std::memcmp(&plain, &debug, sizeof(FrameUniforms)), 0);
}

}  // namespace
}  // namespace ilvo
