// Time and peak heap memory of generating the city, as every client and
// server start does.

#include "scene/scene.h"
#include "scene/city.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Heap bytes in use and their high-water mark, counted by the replaced
// global allocation functions below. A size header in front of each block
// lets the unsized delete know what it releases.
std::atomic<std::size_t> bytes_in_use{0};
std::atomic<std::size_t> peak_bytes{0};
constexpr std::size_t HEADER = alignof(std::max_align_t);

void count_in(std::size_t size) {
    const std::size_t now = bytes_in_use.fetch_add(size) + size;
    std::size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void* counted_alloc(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + HEADER));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    count_in(size);
    return block + HEADER;
}

// Over-aligned blocks (the scene's lists start on huge pages) keep their
// size header one alignment step in front, so the block stays aligned.
void* counted_alloc(std::size_t size, std::align_val_t align) {
    const auto step = std::max(static_cast<std::size_t>(align), HEADER);
    auto* block = static_cast<unsigned char*>(std::aligned_alloc(step, size + step));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block + step - HEADER) = size;
    count_in(size);
    return block + step;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - HEADER;
    bytes_in_use.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

void counted_free(void* p, std::align_val_t align) {
    if (p == nullptr) return;
    const auto step = std::max(static_cast<std::size_t>(align), HEADER);
    auto* block = static_cast<unsigned char*>(p) - step;
    bytes_in_use.fetch_sub(*reinterpret_cast<std::size_t*>(block + step - HEADER));
    std::free(block);
}

void BM_BuildWorld(benchmark::State& state) {
    std::size_t vertices = 0;
    std::size_t before = 0;
    for (auto _ : state) {
        before = bytes_in_use.load();
        peak_bytes.store(before);
        ilvo::Scene scene;
        ilvo::build_world(scene, "assets");
        vertices = scene.vertices.size();
        benchmark::DoNotOptimize(scene.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["peak_MiB"] = static_cast<double>(peak_bytes.load() - before) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void* operator new(std::size_t size, std::align_val_t align) { return counted_alloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return counted_alloc(size, align); }
void operator delete(void* p, std::align_val_t align) noexcept { counted_free(p, align); }
void operator delete[](void* p, std::align_val_t align) noexcept { counted_free(p, align); }
void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { counted_free(p, align); }
void operator delete[](void* p, std::size_t, std::align_val_t align) noexcept { counted_free(p, align); }
