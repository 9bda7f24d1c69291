#pragma once
// The baked sky on the GPU: one mipmapped RGBA32F latitude-longitude texture
// whose mip levels are the bake's levels, and its sampler (repeating across
// longitude, clamped at the poles). Made once when the renderer is created;
// the renderer keeps it, with the bake, until it is destroyed.

#include <vulkan/vulkan.h>

#include "atmosphere/sky_texels.h"
#include "atmosphere/sky_types.h"
#include "common/result.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

namespace ilvo {

struct SkyTexture {
    SkyBake bake;  // its coefficients and sun colours feed the frame uniforms
    GpuImage image;
    VkSampler sampler = VK_NULL_HANDLE;
};

// A bake, its levels laid out as the upload copies them, and the
// milliseconds the bake took, for the "Sky baked in ..." line.
struct TimedSkyBake {
    SkyBake bake;
    SkyTexels texels;
    double milliseconds = 0.0;
};

// Bakes the game's sky at 512 x 256 on every available processor and lays
// its levels out. Needs no device, so start-up runs it on a thread of its
// own beside the scene's loading.
TimedSkyBake bake_game_sky();

// Prints "Sky baked in ..." for `baked` and uploads it. On failure nothing
// is left behind.
Result<SkyTexture> bake_sky_texture(const VkContext& context, TimedSkyBake baked);

// Destroys the sampler and the image; the bake stays.
void destroy_sky_texture(const VkContext& context, SkyTexture& sky);

}  // namespace ilvo
