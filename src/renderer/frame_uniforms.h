#pragma once
// The 864-byte uniform block every shader reads (std140, column-major
// matrices): the camera, the shadow cascades, the sun, fog, ambient
// occlusion and the sky's irradiance. Filled once per frame.

#include <array>
#include <cstddef>
#include <cstdint>

#include "atmosphere/sky_types.h"
#include "renderer/matrices.h"

namespace ilvo {

struct CameraPose {
    Vec3 position;  // eye, metres
    float yaw = 0.0f;
    float pitch = 0.0f;
};

constexpr float CAMERA_FOV = 68.0f * 3.14159265358979f / 180.0f;
constexpr float CAMERA_NEAR = 0.05f;
constexpr float CAMERA_FAR = 2000.0f;
constexpr std::array<float, 4> CASCADE_EXTENTS{12.0f, 40.0f, 130.0f, 420.0f};
constexpr float CASCADE_RESOLUTION = 2048.0f;

struct FrameUniforms {
    Mat4 view;
    Mat4 proj;
    Mat4 view_proj;
    Mat4 inv_view_proj;
    Mat4 inv_proj;
    std::array<Mat4, 4> cascade_view_proj;
    Vec4 camera_pos;
    Vec4 sun_dir;
    Vec4 sun_color;  // w: exposure
    Vec4 sun_disc;   // w: cosine of the disc's angular radius
    Vec4 fog;        // density, height falloff, base height, maximum opacity
    Vec4 cascade_extents;
    Vec4 shadow_sky;  // atlas texel size, normal-offset scale, sky level count, cloud coverage
    Vec4 viewport;    // width, height, 1 / width, 1 / height
    Vec4 ao;          // radius, power, largest radius in pixels, debug view flag
    std::array<Vec4, 9> sh_irradiance;
};
static_assert(sizeof(FrameUniforms) == 864);
static_assert(offsetof(FrameUniforms, cascade_view_proj) == 320);
static_assert(offsetof(FrameUniforms, camera_pos) == 576);
static_assert(offsetof(FrameUniforms, viewport) == 688);
static_assert(offsetof(FrameUniforms, ao) == 704);
static_assert(offsetof(FrameUniforms, sh_irradiance) == 720);

using CascadePlaces = std::array<CascadePlace, 4>;

// Each shadow cascade's place for the camera.
CascadePlaces cascade_places(const CameraPose& camera);

struct FrameView {
    CameraPose camera;
    std::uint32_t width = 0;  // of the swapchain extent, pixels
    std::uint32_t height = 0;
    bool ao_debug = false;     // the scene shows its ambient occlusion as grey
    CascadePlaces cascades{};  // the camera's, or held where kept shadows are reused
};

FrameUniforms frame_uniforms(const FrameView& view, const SkyBake& sky);

}  // namespace ilvo
