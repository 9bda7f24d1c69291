/*
 * Builds the uniform block for one frame from the view and the baked sky. It computes the camera's
 * reverse-Z view-projection and its inverses, one light matrix per shadow cascade, and the sun,
 * fog, shadow, viewport and ambient-occlusion parameters packed into Vec4s. cascade_places
 * computes cascade places from a camera. frame_uniforms does not recompute them: it reads them
 * from FrameView, so a caller can pass places it has held.
 */
#include "renderer/frame_uniforms.h"

namespace ilvo {
namespace {

constexpr float EXPOSURE = 0.56f;
constexpr float SUN_DISC_COSINE = 0.99998909f;
constexpr Vec4 FOG{0.0045f, 0.06f, 0.0f, 0.8f};
constexpr float SHADOW_TEXEL = 1.0f / 4096.0f;
constexpr float NORMAL_OFFSET_SCALE = 1.5f;
constexpr float CLOUD_COVERAGE = 0.42f;
constexpr float AO_RADIUS = 1.5f;
constexpr float AO_POWER = 1.35f;
constexpr float AO_MAX_PIXELS = 160.0f;

// The block stores colours as Vec4s, and this puts a scalar in w: the exposure, the disc cosine,
// or zero.
Vec4 rgb_w(Rgb c, float w) { return {c.r, c.g, c.b, w}; }

}  // namespace

CascadePlaces cascade_places(const CameraPose& camera) {
    const Vec3 forward = camera_forward(camera.yaw, camera.pitch);
    CascadePlaces places;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // The place is centred 0.45 of the cascade's extent ahead of the camera. For the 12 m
        // cascade that is 5.4 m ahead, and for the 420 m cascade it is 189 m ahead.
        places[i] = cascade_place(SUN_DIRECTION, camera.position, forward, CASCADE_EXTENTS[i], CASCADE_RESOLUTION);
    }
    return places;
}

FrameUniforms frame_uniforms(const FrameView& view, const SkyBake& sky) {
    FrameUniforms u{};
    const Vec3 eye = view.camera.position;
    const Vec3 forward = camera_forward(view.camera.yaw, view.camera.pitch);
    const float width = static_cast<float>(view.width);
    const float height = static_cast<float>(view.height);

    u.view = look_at(eye, eye + forward, {0.0f, 1.0f, 0.0f});
    // The aspect ratio comes from the swapchain extent held in the view. A 1920 x 1080 frame gives
    // 1.777.
    u.proj = perspective_reverse_z(CAMERA_FOV, width / height, CAMERA_NEAR, CAMERA_FAR);
    u.view_proj = mat4_mul(u.proj, u.view);
    u.inv_view_proj = mat4_inverse(u.view_proj);
    u.inv_proj = mat4_inverse(u.proj);
    // The cascade matrices are built from view.cascades, not from the camera, so each one matches
    // the places the caller chose.
    for (std::size_t i = 0; i < u.cascade_view_proj.size(); ++i) {
        u.cascade_view_proj[i] =
            cascade_matrix(SUN_DIRECTION, view.cascades[i], CASCADE_EXTENTS[i], CASCADE_RESOLUTION);
    }
    u.camera_pos = {eye.x, eye.y, eye.z, 1.0f};
    u.sun_dir = {SUN_DIRECTION.x, SUN_DIRECTION.y, SUN_DIRECTION.z, 0.0f};
    u.sun_color = rgb_w(sky.sun_color, EXPOSURE);
    u.sun_disc = rgb_w(sky.sun_radiance, SUN_DISC_COSINE);
    u.fog = FOG;
    u.cascade_extents = CASCADE_EXTENTS;
    // The sky level count is stored as a float because the block holds only floats and matrices.
    u.shadow_sky = {SHADOW_TEXEL, NORMAL_OFFSET_SCALE, static_cast<float>(sky.levels.size()), CLOUD_COVERAGE};
    // The reciprocals are computed once here. For example, a width of 1920 stores 1/1920 in z.
    u.viewport = {width, height, 1.0f / width, 1.0f / height};
    u.ao = {AO_RADIUS, AO_POWER, AO_MAX_PIXELS, view.ao_debug ? 1.0f : 0.0f};
    // Only the rgb parts of the nine irradiance coefficients are used; w is always zero.
    for (std::size_t i = 0; i < u.sh_irradiance.size(); ++i) u.sh_irradiance[i] = rgb_w(sky.sh_irradiance[i], 0.0f);
    return u;
}

}  // namespace ilvo
