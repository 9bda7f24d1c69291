#include "common/bulk_memory.h"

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

}  // namespace ilvo
