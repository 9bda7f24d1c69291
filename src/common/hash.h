#pragma once
// FNV-1a over raw bytes: golden values in tests see every changed bit of
// generated data, which counts cannot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace ilvo {

constexpr std::uint64_t FNV1A_OFFSET = 0xcbf29ce484222325ull;
constexpr std::uint64_t FNV1A_PRIME = 0x100000001b3ull;

constexpr std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = FNV1A_OFFSET) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= FNV1A_PRIME;
    }
    return hash;
}

template <class T>
requires std::is_trivially_copyable_v<T> std::uint64_t fnv1a(std::span<const T> values,
                                                             std::uint64_t hash = FNV1A_OFFSET) {
    return fnv1a(values.data(), values.size_bytes(), hash);
}

}  // namespace ilvo
