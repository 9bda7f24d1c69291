#include "common/bulk_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace ilvo {

void* allocate_bulk(std::size_t bytes) {
    if (bytes < BULK_BLOCK_BYTES) return ::operator new(bytes);
    void* block = ::operator new(bytes, std::align_val_t{HUGE_PAGE_BYTES});
    advise_huge_pages(block, bytes);
    return block;
}

void free_bulk(void* block, std::size_t bytes) noexcept {
    if (bytes < BULK_BLOCK_BYTES) {
        ::operator delete(block);
        return;
    }
    ::operator delete(block, std::align_val_t{HUGE_PAGE_BYTES});
}

void advise_huge_pages(void* block, std::size_t bytes) noexcept {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    const std::uintptr_t end = (start + bytes) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (first >= end) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void keep_freed_memory() noexcept {
    // Blocks up to this size come from the heap and stay there when freed;
    // larger ones, rare, are still mapped and unmapped on their own.
    constexpr int MAPPED_FROM_BYTES = 256 << 20;
    // Free memory at the heap's top is given back only past this much.
    constexpr int TRIMMED_PAST_BYTES = 1 << 30;
    // Only a tuning: where the library declines, memory works as before.
    mallopt(M_MMAP_THRESHOLD, MAPPED_FROM_BYTES);
    mallopt(M_TRIM_THRESHOLD, TRIMMED_PAST_BYTES);
}

}  // namespace ilvo
