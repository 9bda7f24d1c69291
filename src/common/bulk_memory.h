#pragma once
// Memory for the large arrays written once at start-up: the city's vertex and
// index lists and their way to the GPU. Fresh memory costs a page fault on
// the first write to each page; with 4 KiB pages that is some 46000 faults
// for the city's 180 MiB, and on a virtual machine each costs about 10 µs.
// Blocks of at least BULK_BLOCK_BYTES therefore start on a 2 MiB boundary
// and are marked for transparent huge pages, which the kernel then fills
// 2 MiB at a time. Smaller blocks are ordinary heap blocks.

#include <cstddef>
#include <new>

namespace ilvo {

constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;
constexpr std::size_t BULK_BLOCK_BYTES = HUGE_PAGE_BYTES;

// Throws std::bad_alloc as operator new does.
void* allocate_bulk(std::size_t bytes);
// `bytes` is the size the block was allocated with.
void free_bulk(void* block, std::size_t bytes) noexcept;

// Asks for huge pages on the whole 2 MiB pages inside [block, block + bytes)
// that nothing has touched yet, such as a mapping another library made. Only
// a hint: where the system declines, the memory works as before.
void advise_huge_pages(void* block, std::size_t bytes) noexcept;

// The renderer and the software Vulkan driver take and free blocks of many
// megabytes every frame. By default the C library gives a freed block above
// its mapping threshold back to the system and trims the heap's top, so the
// next frame writes into fresh pages again, one fault per 4 KiB. Called once
// at the start of a program that draws, it keeps freed memory in the process
// for reuse instead.
void keep_freed_memory() noexcept;

// A standard allocator over allocate_bulk, for the containers of such lists.
template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    explicit BulkAllocator(const BulkAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_bulk(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { free_bulk(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const BulkAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

}  // namespace ilvo
