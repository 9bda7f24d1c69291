/*
 * Finds a memory-type index as the first allowed type whose flags contain every required bit.
 * Images first try a lazily allocated device-local type when asked, then fall back to any
 * device-local type.
 */
#include "vk_context/memory_type.h"

#include <optional>

namespace ilvo {
namespace {

std::optional<std::uint32_t> first_type_with(std::span<const MemoryFlags> type_flags, std::uint32_t allowed_types,
                                             MemoryFlags required) {
    // The mask has 32 bits, so no more than 32 types can be allowed.
    for (std::uint32_t index = 0; index < type_flags.size() && index < 32; ++index) {
        const bool allowed = ((allowed_types >> index) & 1u) != 0;
        // With allowed 0b110 and flags {DEVICE_LOCAL, HOST_VISIBLE, DEVICE_LOCAL|HOST_VISIBLE},
        // requiring DEVICE_LOCAL skips type 0 as not allowed and type 1 as lacking the flag, and
        // returns 2.
        if (allowed && (type_flags[index] & required) == required) return index;
    }
    return std::nullopt;
}

}  // namespace

Result<std::uint32_t> find_image_memory_type(std::span<const MemoryFlags> type_flags, std::uint32_t allowed_types,
                                             bool prefer_lazy) {
    if (prefer_lazy) {
        if (const auto lazy =
                first_type_with(type_flags, allowed_types, MEMORY_DEVICE_LOCAL | MEMORY_LAZILY_ALLOCATED)) {
            return *lazy;
        }
    }
    // Also reached when a lazy type exists but is not allowed.
    if (const auto local = first_type_with(type_flags, allowed_types, MEMORY_DEVICE_LOCAL)) return *local;
    return Error{"No suitable memory type for image"};
}

Result<std::uint32_t> find_buffer_memory_type(std::span<const MemoryFlags> type_flags, std::uint32_t allowed_types,
                                              MemoryFlags required) {
    if (const auto found = first_type_with(type_flags, allowed_types, required)) return *found;
    return Error{"No suitable memory type for buffer"};
}

}  // namespace ilvo
