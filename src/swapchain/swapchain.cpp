/*
 * Builds, rebuilds and tears down the window's swapchain, and acquires and presents its images.
 * Vulkan's surface queries become the plain descriptions of surface_choice.h, whose functions pick
 * the format, extent and image count. build_swapchain fills a Swapchain field by field, so on any
 * failure create_swapchain can hand the half-built one to destroy_swapchain. A rebuild waits for a
 * non-zero framebuffer and an idle device, destroys the old swapchain, then creates one that must
 * keep the old format.
 */
#include "swapchain/swapchain.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>

#include "common/console.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// Formats cross between the header's plain constants and Vulkan's enums by static_cast alone, so
// the two must match; a mismatch stops the build here.
static_assert(FORMAT_R8G8B8A8_UNORM == VK_FORMAT_R8G8B8A8_UNORM);
static_assert(FORMAT_R8G8B8A8_SRGB == VK_FORMAT_R8G8B8A8_SRGB);
static_assert(FORMAT_B8G8R8A8_UNORM == VK_FORMAT_B8G8R8A8_UNORM);
static_assert(FORMAT_B8G8R8A8_SRGB == VK_FORMAT_B8G8R8A8_SRGB);
static_assert(COLOUR_SPACE_SRGB_NONLINEAR == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);

// Vulkan's two-call enumeration: the first call gets the count, the second fills a vector of that
// size. Any result other than VK_SUCCESS, VK_INCOMPLETE included, becomes an error.
Result<std::vector<SurfaceFormat>> surface_formats(const VkContext& context) {
    std::uint32_t count = 0;
    if (const VkResult result =
            vkGetPhysicalDeviceSurfaceFormatsKHR(context.physical_device, context.surface, &count, nullptr);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<VkSurfaceFormatKHR> formats(count);
    if (const VkResult result =
            vkGetPhysicalDeviceSurfaceFormatsKHR(context.physical_device, context.surface, &count, formats.data());
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<SurfaceFormat> described;
    for (std::uint32_t index = 0; index < count; ++index) {
        described.push_back(
            {static_cast<std::uint32_t>(formats[index].format), static_cast<std::uint32_t>(formats[index].colorSpace)});
    }
    return described;
}

SurfaceLimits surface_limits(const VkSurfaceCapabilitiesKHR& capabilities) {
    return {
        .current = {capabilities.currentExtent.width, capabilities.currentExtent.height},
        .min = {capabilities.minImageExtent.width, capabilities.minImageExtent.height},
        .max = {capabilities.maxImageExtent.width, capabilities.maxImageExtent.height},
        .min_images = capabilities.minImageCount,
        .max_images = capabilities.maxImageCount,
    };
}

// VK_SUBOPTIMAL_KHR and VK_ERROR_OUT_OF_DATE_KHR come back as statuses for the caller to act on;
// every other non-success result is an error.
Result<SurfaceStatus> surface_status(VkResult result) {
    switch (result) {
        case VK_SUCCESS: return SurfaceStatus::current;
        case VK_SUBOPTIMAL_KHR: return SurfaceStatus::suboptimal;
        case VK_ERROR_OUT_OF_DATE_KHR: return SurfaceStatus::out_of_date;
        default: return vk_error(result);
    }
}

// Each view is pushed as soon as it exists, so if a later one fails, destroy_swapchain still finds
// and releases the earlier ones.
Status create_views(const VkContext& context, Swapchain& swapchain) {
    for (VkImage image : swapchain.images) {
        VkImageViewCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        info.image = image;
        info.viewType = VK_IMAGE_VIEW_TYPE_2D;
        info.format = swapchain.format;
        info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                           VK_COMPONENT_SWIZZLE_IDENTITY};
        info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageView view = VK_NULL_HANDLE;
        if (const VkResult result = vkCreateImageView(context.device, &info, nullptr, &view); result != VK_SUCCESS) {
            return vk_error(result);
        }
        swapchain.views.push_back(view);
    }
    return {};
}

// Fills `swapchain` in place, so whatever was created before a failing step stays reachable for
// the caller's cleanup.
Status build_swapchain(const VkContext& context, Extent framebuffer, Swapchain& swapchain) {
    VkSurfaceCapabilitiesKHR capabilities{};
    if (Status status = vk_check(
            vkGetPhysicalDeviceSurfaceCapabilitiesKHR(context.physical_device, context.surface, &capabilities));
        !status) {
        return status;
    }
    // The format is queried afresh on every build, which is what lets rebuild_swapchain notice a
    // surface whose format has changed.
    Result<SurfaceFormat> format = swapchain_surface_format(context);
    if (!format) return std::move(format).take_error();
    const SurfaceLimits limits = surface_limits(capabilities);
    const Extent extent = choose_extent(limits, framebuffer);

    swapchain.format = static_cast<VkFormat>(format->format);
    swapchain.extent = extent;
    swapchain.framebuffer = framebuffer;
    // This flag also decides whether the transfer-source usage is requested below, since asking
    // for a usage the surface does not list is invalid.
    swapchain.transfer_source = (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = context.surface;
    // For example, a minimum of 2 and a maximum of 3 asks for 3 images. The driver may create
    // more, so the images are counted afterwards.
    info.minImageCount = choose_image_count(limits);
    info.imageFormat = swapchain.format;
    info.imageColorSpace = static_cast<VkColorSpaceKHR>(format->colour_space);
    info.imageExtent = {extent.width, extent.height};
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (swapchain.transfer_source) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = VK_NULL_HANDLE;
    // The handle is written straight into `swapchain`, so destroy_swapchain releases it if a later
    // step fails.
    if (Status status = vk_check(vkCreateSwapchainKHR(context.device, &info, nullptr, &swapchain.handle)); !status) {
        return status;
    }

    std::uint32_t count = 0;
    if (Status status = vk_check(vkGetSwapchainImagesKHR(context.device, swapchain.handle, &count, nullptr)); !status) {
        return status;
    }
    swapchain.images.resize(count);
    if (Status status =
            vk_check(vkGetSwapchainImagesKHR(context.device, swapchain.handle, &count, swapchain.images.data()));
        !status) {
        return status;
    }
    // The second call may report fewer images than the first, so the list is cut to what it
    // actually wrote.
    swapchain.images.resize(count);
    return create_views(context, swapchain);
}

}  // namespace

Result<SurfaceFormat> swapchain_surface_format(const VkContext& context) {
    Result<std::vector<SurfaceFormat>> formats = surface_formats(context);
    if (!formats) return std::move(formats).take_error();
    return choose_surface_format(*formats);
}

// On failure the partly built swapchain is destroyed here, so callers get either a complete
// swapchain or nothing to clean up.
Result<Swapchain> create_swapchain(const VkContext& context, Extent framebuffer) {
    Swapchain swapchain;
    if (Status status = build_swapchain(context, framebuffer, swapchain); !status) {
        destroy_swapchain(context, swapchain);
        return std::move(status).take_error();
    }
    console_out(fmt::format("Swapchain: {}x{}, {} images, FIFO", swapchain.extent.width, swapchain.extent.height,
                            swapchain.images.size()));
    return swapchain;
}

// Views go first because they refer to the swapchain's images. Resetting to a default Swapchain
// also clears the test flag, and a second call does nothing.
void destroy_swapchain(const VkContext& context, Swapchain& swapchain) {
    for (VkImageView view : swapchain.views) vkDestroyImageView(context.device, view, nullptr);
    if (swapchain.handle != VK_NULL_HANDLE) vkDestroySwapchainKHR(context.device, swapchain.handle, nullptr);
    swapchain = Swapchain{};
}

Extent framebuffer_size(GLFWwindow* window) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

Extent wait_for_framebuffer_size(GLFWwindow* window) {
    Extent size = framebuffer_size(window);
    // glfwWaitEvents sleeps until an event arrives instead of spinning; restoring the window
    // produces the event that ends the wait.
    while (size.width == 0 || size.height == 0) {
        glfwWaitEvents();
        size = framebuffer_size(window);
    }
    return size;
}

Status rebuild_swapchain(const VkContext& context, GLFWwindow* window, Swapchain& swapchain) {
    const Extent framebuffer = wait_for_framebuffer_size(window);
    // The device must be idle before anything is destroyed, since submitted work may still use the
    // images and views.
    if (Status status = vk_check(vkDeviceWaitIdle(context.device)); !status) return status;
    // Saved here because destroy_swapchain resets the format to VK_FORMAT_UNDEFINED.
    const VkFormat old_format = swapchain.format;
    destroy_swapchain(context, swapchain);
    Result<Swapchain> rebuilt = create_swapchain(context, framebuffer);
    if (!rebuilt) return std::move(rebuilt).take_error();
    swapchain = std::move(*rebuilt);
    // By this point `swapchain` already holds the new swapchain, so even on this error the caller
    // owns a valid one to destroy.
    if (swapchain.format != old_format) return Error{"Swapchain format changed on recreate"};
    return {};
}

Result<AcquiredImage> acquire_swapchain_image(const VkContext& context, Swapchain& swapchain, VkSemaphore ready) {
    AcquiredImage acquired;
    // The flag is consumed here, so exactly one acquire reports out of date; nothing is acquired
    // or signalled, and `index` stays 0.
    if (swapchain.next_acquire_out_of_date) {
        swapchain.next_acquire_out_of_date = false;
        acquired.status = SurfaceStatus::out_of_date;
        return acquired;
    }
    // UINT64_MAX waits without a timeout for a free image. No fence is given, only the `ready`
    // semaphore.
    const VkResult result =
        vkAcquireNextImageKHR(context.device, swapchain.handle, UINT64_MAX, ready, VK_NULL_HANDLE, &acquired.index);
    Result<SurfaceStatus> status = surface_status(result);
    if (!status) return std::move(status).take_error();
    acquired.status = *status;
    return acquired;
}

Result<SurfaceStatus> present_swapchain_image(const VkContext& context, const Swapchain& swapchain, std::uint32_t index,
                                              VkSemaphore rendered) {
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &rendered;
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain.handle;
    info.pImageIndices = &index;
    return surface_status(vkQueuePresentKHR(context.queue, &info));
}

}  // namespace ilvo
