/*
 * Checks the two memory-type pickers against tables of flag sets, where bit i of the allowed mask
 * permits type i, in the manner of Vulkan's memoryTypeBits. For images, the first allowed
 * device-local type is picked, except that a lazily allocated one is preferred when asked for and
 * present. For buffers, the first allowed type that has every required flag is picked, and extra
 * flags are accepted. Each picker refuses with its own fixed message.
 */
#include "vk_context/memory_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ilvo {
namespace {

constexpr MemoryFlags LOCAL = MEMORY_DEVICE_LOCAL;
constexpr MemoryFlags LAZY = MEMORY_DEVICE_LOCAL | MEMORY_LAZILY_ALLOCATED;
constexpr MemoryFlags UPLOAD = MEMORY_HOST_VISIBLE | MEMORY_HOST_COHERENT;
constexpr MemoryFlags UNIFIED = MEMORY_DEVICE_LOCAL | MEMORY_HOST_VISIBLE | MEMORY_HOST_COHERENT;
// All 32 bits set, so the mask never excludes a type.
constexpr std::uint32_t ALL_TYPES = 0xFFFFFFFFu;

// A type index when one is expected, else the refusal.
void expect_type(const Result<std::uint32_t>& found, std::optional<std::uint32_t> expected, const char* refusal,
                 const char* name) {
    // An ASSERT failing inside this void helper returns only from the helper, and the calling loop
    // carries on to the next case.
    if (expected) {
        ASSERT_TRUE(found.ok()) << name;
        EXPECT_EQ(*found, *expected) << name;
    } else {
        ASSERT_FALSE(found.ok()) << name;
        EXPECT_EQ(found.error(), refusal) << name;
    }
}

TEST(FindMemoryType, Images) {
    struct Case {
        const char* name;
        std::vector<MemoryFlags> types;
        std::uint32_t allowed;
        bool prefer_lazy;
        std::optional<std::uint32_t> expected;
    };
    // With mask 0b110, type 0 is excluded, type 1 is not device-local, and so type 2 is picked.
    // With mask 0b10 and lazy preferred, the LAZY type at 0 is masked off and the LOCAL type at 1
    // wins.
    const Case cases[] = {
        {"the first device-local type", {UPLOAD, LOCAL, UNIFIED}, ALL_TYPES, false, 1},
        {"lazy preferred over an earlier plain device-local type", {LOCAL, UPLOAD, LAZY}, ALL_TYPES, true, 2},
        {"lazy asked for but absent: ordinary device-local memory", {UPLOAD, UNIFIED, LOCAL}, ALL_TYPES, true, 1},
        {"lazy not asked for: the first device-local type, lazy or not", {LAZY, LOCAL}, ALL_TYPES, false, 0},
        {"a type outside the image's mask is passed over", {LOCAL, UPLOAD, LOCAL}, 0b110, false, 2},
        {"a lazy type outside the mask is passed over", {LAZY, LOCAL}, 0b10, true, 1},
        {"no device-local type", {UPLOAD}, ALL_TYPES, false, std::nullopt},
        {"no type allowed", {LOCAL}, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        expect_type(find_image_memory_type(c.types, c.allowed, c.prefer_lazy), c.expected,
                    "No suitable memory type for image", c.name);
    }
}

TEST(FindMemoryType, Buffers) {
    struct Case {
        const char* name;
        std::vector<MemoryFlags> types;
        std::uint32_t allowed;
        MemoryFlags required;
        std::optional<std::uint32_t> expected;
    };
    // Second case: type 1 is host-visible but not coherent, so only type 2 has both required
    // flags.
    const Case cases[] = {
        {"device-local", {UPLOAD, LOCAL}, ALL_TYPES, LOCAL, 1},
        {"host-visible and coherent", {LOCAL, MEMORY_HOST_VISIBLE, UPLOAD}, ALL_TYPES, UPLOAD, 2},
        {"extra flags do no harm", {UNIFIED}, ALL_TYPES, UPLOAD, 0},
        {"a type outside the buffer's mask is passed over", {UPLOAD, UPLOAD}, 0b10, UPLOAD, 1},
        {"no type has every flag", {LOCAL, MEMORY_HOST_VISIBLE}, ALL_TYPES, UPLOAD, std::nullopt},
        {"an empty table", {}, ALL_TYPES, LOCAL, std::nullopt},
    };
    for (const Case& c : cases) {
        expect_type(find_buffer_memory_type(c.types, c.allowed, c.required), c.expected,
                    "No suitable memory type for buffer", c.name);
    }
}

}  // namespace
}  // namespace ilvo
