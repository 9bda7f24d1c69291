#pragma once
// The search for a memory type, over the device's memory-type table given as
// plain property flags so that it is tested without a device. The flag values
// are Vulkan's own (checked where Vulkan is included).

#include <cstdint>
#include <span>

#include "common/result.h"

namespace ilvo {

using MemoryFlags = std::uint32_t;

constexpr MemoryFlags MEMORY_DEVICE_LOCAL = 0x1;
constexpr MemoryFlags MEMORY_HOST_VISIBLE = 0x2;
constexpr MemoryFlags MEMORY_HOST_COHERENT = 0x4;
constexpr MemoryFlags MEMORY_HOST_CACHED = 0x8;
constexpr MemoryFlags MEMORY_LAZILY_ALLOCATED = 0x10;

// `type_flags` holds the property flags of each memory type in index order;
// bit i of `allowed_types` says whether the resource may use type i.

// Images are always device-local; with `prefer_lazy` a lazily allocated
// device-local type is taken first when there is one.
Result<std::uint32_t> find_image_memory_type(std::span<const MemoryFlags> type_flags, std::uint32_t allowed_types,
                                             bool prefer_lazy);

// The first allowed type that has every required flag.
Result<std::uint32_t> find_buffer_memory_type(std::span<const MemoryFlags> type_flags, std::uint32_t allowed_types,
                                              MemoryFlags required);

}  // namespace ilvo
