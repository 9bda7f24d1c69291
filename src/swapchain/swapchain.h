#pragma once
// The game window's presentable images, always presented FIFO (vertical
// sync). Rebuilt whole when presentation reports it out of date or
// suboptimal; main thread only.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "swapchain/rebuild_decision.h"
#include "swapchain/surface_choice.h"
#include "vk_context/vk_context.h"

struct GLFWwindow;

namespace ilvo {

struct Swapchain {
    VkSwapchainKHR handle = VK_NULL_HANDLE;
    std::vector<VkImage> images;  // in the surface's order: acquire and present index this list
    std::vector<VkImageView> views;
    Extent extent;
    Extent framebuffer;  // the window's framebuffer size it was made for
    VkFormat format = VK_FORMAT_UNDEFINED;
    // The images can be copied from; screenshots need it, and not every
    // surface offers it.
    bool transfer_source = false;
    // The next acquire reports out of date without acquiring, once: how tests
    // take the frame a surface changing under the game skips, which no
    // software driver reports on its own.
    bool next_acquire_out_of_date = false;
};

// The format and colour space a swapchain of the window's surface gets; the
// renderer's passes can be made for it before the swapchain exists.
Result<SurfaceFormat> swapchain_surface_format(const VkContext& context);

// A swapchain for a framebuffer of `framebuffer` pixels; prints
// "Swapchain: {}x{}, {} images, FIFO".
Result<Swapchain> create_swapchain(const VkContext& context, Extent framebuffer);

// Destroys the views, then the swapchain.
void destroy_swapchain(const VkContext& context, Swapchain& swapchain);

// The window's framebuffer size in pixels; zero while it is minimised.
Extent framebuffer_size(GLFWwindow* window);

// The framebuffer size, blocking on window events while the window is
// minimised (a zero width or height).
Extent wait_for_framebuffer_size(GLFWwindow* window);

// The swapchain's share of a rebuild: waits for a non-zero framebuffer and an
// idle device, replaces the swapchain with one of the new size, and fails
// with "Swapchain format changed on recreate" when the format moved (what was
// built for the old format cannot take the new one).
Status rebuild_swapchain(const VkContext& context, GLFWwindow* window, Swapchain& swapchain);

struct AcquiredImage {
    std::uint32_t index = 0;  // meaningful unless out of date
    SurfaceStatus status = SurfaceStatus::current;
};

// Acquires the next image, signalling `ready` when it can be drawn into.
// Out of date and suboptimal are statuses; other failures are errors.
Result<AcquiredImage> acquire_swapchain_image(const VkContext& context, Swapchain& swapchain, VkSemaphore ready);

// Presents image `index` once `rendered` is signalled.
Result<SurfaceStatus> present_swapchain_image(const VkContext& context, const Swapchain& swapchain, std::uint32_t index,
                                              VkSemaphore rendered);

}  // namespace ilvo
