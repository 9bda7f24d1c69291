#pragma once
// The generated city, built once per test program and shared by its tests,
// and FNV-1a digests of its lists for golden values.

#include "common/hash.h"
#include "scene/city.h"
#include "scene/scene.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo::test {

inline const Scene& city() {
    static const Scene scene = [] {
        Scene s;
        build_world(s, "assets");
        return s;
    }();
    return scene;
}

// Field by field, so that padding bytes never enter a digest.
template <class T>
std::uint64_t hash_field(const T& value, std::uint64_t h) {
    return fnv1a(&value, sizeof(value), h);
}

inline std::uint64_t digest(const std::vector<NodeSpot>& spots) {
    std::uint64_t h = FNV1A_OFFSET;
    for (const NodeSpot& s : spots) {
        for (const float f : {s.x, s.z, s.radius, s.size}) h = hash_field(f, h);
        h = hash_field(s.kind, h);
        h = hash_field(s.danger, h);
    }
    return h;
}

inline std::uint64_t digest(const std::vector<Mound>& mounds) {
    std::uint64_t h = FNV1A_OFFSET;
    for (const Mound& m : mounds) {
        for (const float f : {m.x, m.z, m.radius, m.height}) h = hash_field(f, h);
        h = hash_field(m.seed, h);
        h = hash_field(m.kind, h);
    }
    return h;
}

inline std::uint64_t digest(const std::vector<SceneDraw>& draws) {
    std::uint64_t h = FNV1A_OFFSET;
    for (const SceneDraw& d : draws) {
        for (const std::uint32_t v : {d.first_index, d.index_count, d.base_vertex, d.material}) h = hash_field(v, h);
        h = hash_field(d.world_bounds, h);
    }
    return h;
}

// Lists of records without padding hash as raw bytes.
template <class T, class Allocator>
std::uint64_t digest_bytes(const std::vector<T, Allocator>& values) {
    return fnv1a(std::span<const T>(values));
}

}  // namespace ilvo::test
