/*
 * Creates the renderer's six render passes, each with one subpass. They are the multisampled main
 * pass resolving into the swapchain image, two depth-only passes that clear or keep depth, two
 * shadow-atlas passes that keep the atlas in a given layout, and a one-channel ambient-occlusion
 * pass. attachment and dependency fill Vulkan structs with the fields these passes vary, and
 * make_pass creates the pass. create_render_passes makes them in a fixed order and stops at the
 * first failure, while destroy_render_passes releases the handles that are set.
 */
#include "renderer/render_passes.h"

#include <array>

#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// Builds a pass from one subpass; the spans and the subpass need to live only until
// vkCreateRenderPass returns.
Result<VkRenderPass> make_pass(const VkContext& context, std::span<const VkAttachmentDescription> attachments,
                               const VkSubpassDescription& subpass, std::span<const VkSubpassDependency> dependencies) {
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<std::uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = static_cast<std::uint32_t>(dependencies.size());
    info.pDependencies = dependencies.data();
    VkRenderPass pass = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateRenderPass(context.device, &info, nullptr, &pass); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return pass;
}

// Stencil is never used, and the image starts undefined, so its old contents are dropped unless
// the caller changes initialLayout.
VkAttachmentDescription attachment(VkFormat format, VkSampleCountFlagBits samples, VkAttachmentLoadOp load,
                                   VkAttachmentStoreOp store, VkImageLayout final_layout) {
    VkAttachmentDescription a{};
    a.format = format;
    a.samples = samples;
    a.loadOp = load;
    a.storeOp = store;
    a.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    a.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    a.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    a.finalLayout = final_layout;
    return a;
}

VkSubpassDependency dependency(std::uint32_t src, std::uint32_t dst, VkPipelineStageFlags src_stages,
                               VkAccessFlags src_access, VkPipelineStageFlags dst_stages, VkAccessFlags dst_access) {
    VkSubpassDependency d{};
    d.srcSubpass = src;
    d.dstSubpass = dst;
    d.srcStageMask = src_stages;
    d.srcAccessMask = src_access;
    d.dstStageMask = dst_stages;
    d.dstAccessMask = dst_access;
    return d;
}

// A pass of one subpass that writes only the depth `target`.
Result<VkRenderPass> make_depth_pass(const VkContext& context, const VkAttachmentDescription& target,
                                     std::span<const VkSubpassDependency> dependencies) {
    // Attachment 0 is the only attachment and serves as depth with no colour output, matching
    // pipelines whose colour is none.
    const std::array<VkAttachmentDescription, 1> attachments{target};
    const VkAttachmentReference depth{0, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.pDepthStencilAttachment = &depth;
    return make_pass(context, attachments, subpass, dependencies);
}

// Covers both fragment-test stages, since depth may be read and written early or late.
constexpr VkPipelineStageFlags DEPTH_TESTS =
    VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;

}  // namespace

Result<VkRenderPass> create_main_render_pass(const VkContext& context, VkFormat swapchain_format) {
    // Colour and depth are 4-sample and cleared but not stored. Only the resolved single-sample
    // image at attachment 2 is stored and left ready to present, and its load is don't-care
    // because the resolve overwrites it.
    const std::array<VkAttachmentDescription, 3> attachments{
        attachment(swapchain_format, VK_SAMPLE_COUNT_4_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
                   VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL),
        attachment(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_4_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
                   VK_ATTACHMENT_STORE_OP_DONT_CARE, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL),
        attachment(swapchain_format, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                   VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR),
    };
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference resolve{2, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    subpass.pResolveAttachments = &resolve;
    subpass.pDepthStencilAttachment = &depth;
    // Waits for earlier colour and depth writes into the same images before this pass clears and
    // writes them, which also orders the change out of the undefined layout.
    const std::array<VkSubpassDependency, 1> dependencies{
        dependency(VK_SUBPASS_EXTERNAL, 0,
                   VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                   VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                   VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT,
                   VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                       VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT)};
    return make_pass(context, attachments, subpass, dependencies);
}

Result<VkRenderPass> create_depth_only_render_pass(const VkContext& context, VkAttachmentLoadOp load) {
    // Ends in shader-read layout so that later passes can sample the depth.
    VkAttachmentDescription target = attachment(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT, load,
                                                VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // A pass that goes on from the last one's depth finds it as that one left it.
    if (load == VK_ATTACHMENT_LOAD_OP_LOAD) target.initialLayout = target.finalLayout;
    // Before: the last frame's sampling, and the earlier batches of draws.
    const std::array<VkSubpassDependency, 2> dependencies{
        dependency(VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | DEPTH_TESTS,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, DEPTH_TESTS,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT),
        dependency(0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                   VK_ACCESS_SHADER_READ_BIT)};
    // The source access names only depth writes, because the earlier sampling is a read and
    // ordering its stage suffices. The second dependency makes the depth writes visible to later
    // fragment-shader reads.
    return make_depth_pass(context, target, dependencies);
}

Result<VkRenderPass> create_shadow_render_pass(const VkContext& context, VkImageLayout held) {
    // The shadow atlas is always loaded and never cleared, and it begins and ends in held. What
    // earlier frames drew there survives, and the pass itself makes no layout change.
    VkAttachmentDescription atlas = attachment(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_LOAD,
                                               VK_ATTACHMENT_STORE_OP_STORE, held);
    atlas.initialLayout = held;
    // Before: the last frame's sampling and copies, the copy into the atlas
    // and the earlier batches of draws into it.
    // After: this frame's sampling and the next copy out of it.
    const std::array<VkSubpassDependency, 2> dependencies{
        dependency(VK_SUBPASS_EXTERNAL, 0,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT | DEPTH_TESTS,
                   VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, DEPTH_TESTS,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT),
        dependency(0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                   VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_TRANSFER_READ_BIT)};
    // The transfer stages appear because the atlas is also copied into and out of outside the
    // pass, as the dependencies' access bits show.
    return make_depth_pass(context, atlas, dependencies);
}

Result<VkRenderPass> create_ao_render_pass(const VkContext& context) {
    // One 16-bit float channel. Load is don't-care, so earlier contents are not kept, and the
    // result ends ready for sampling.
    const std::array<VkAttachmentDescription, 1> attachments{
        attachment(VK_FORMAT_R16_SFLOAT, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                   VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)};
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    // Before the pass, earlier sampling and depth writes finish ahead of this pass's fragment
    // reads and colour writes. After it, the colour writes become visible to later fragment-shader
    // reads.
    const std::array<VkSubpassDependency, 2> dependencies{
        dependency(VK_SUBPASS_EXTERNAL, 0,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                   VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                   VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT),
        dependency(0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                   VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                   VK_ACCESS_SHADER_READ_BIT)};
    return make_pass(context, attachments, subpass, dependencies);
}

Status create_render_passes(const VkContext& context, VkFormat swapchain_format, RenderPasses& passes) {
    // Made in this order. The first failure returns its error at once, leaving the passes already
    // made in passes and later entries as they were, for destroy_render_passes to release.
    Result<VkRenderPass> main = create_main_render_pass(context, swapchain_format);
    if (!main) return std::move(main).take_error();
    passes.main = *main;
    Result<VkRenderPass> shadow = create_shadow_render_pass(context, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    if (!shadow) return std::move(shadow).take_error();
    passes.shadow = *shadow;
    // kept_shadow differs from shadow only in the held layout, and more_depth differs from depth
    // only in load op and initial layout. Vulkan's render-pass compatibility ignores both, so each
    // stays compatible with the pass the pipelines were made for.
    Result<VkRenderPass> kept_shadow = create_shadow_render_pass(context, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    if (!kept_shadow) return std::move(kept_shadow).take_error();
    passes.kept_shadow = *kept_shadow;
    Result<VkRenderPass> depth = create_depth_only_render_pass(context, VK_ATTACHMENT_LOAD_OP_CLEAR);
    if (!depth) return std::move(depth).take_error();
    passes.depth = *depth;
    Result<VkRenderPass> more_depth = create_depth_only_render_pass(context, VK_ATTACHMENT_LOAD_OP_LOAD);
    if (!more_depth) return std::move(more_depth).take_error();
    passes.more_depth = *more_depth;
    Result<VkRenderPass> ao = create_ao_render_pass(context);
    if (!ao) return std::move(ao).take_error();
    passes.ao = *ao;
    return {};
}

void destroy_render_passes(const VkContext& context, RenderPasses& passes) {
    // Null handles are skipped, so a partly made set can be passed, and afterwards passes is reset
    // to a value-initialised RenderPasses.
    for (VkRenderPass pass :
         {passes.main, passes.shadow, passes.kept_shadow, passes.depth, passes.more_depth, passes.ao}) {
        if (pass != VK_NULL_HANDLE) vkDestroyRenderPass(context.device, pass, nullptr);
    }
    passes = RenderPasses{};
}

}  // namespace ilvo
