#include "common/bulk_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ilvo {
namespace {

using BulkList = std::vector<std::uint32_t, BulkAllocator<std::uint32_t>>;

// A list that grows from heap blocks into huge-page blocks and back keeps
// every value, and each block goes back the way it came (a heap block
// handed to the aligned release, or the reverse, is caught by the heap's
// own checks and the sanitizers).
TEST(BulkMemory, ListGrowsAcrossTheBulkSizeAndKeepsItsValues) {
    const std::size_t count = 3 * BULK_BLOCK_BYTES / sizeof(std::uint32_t);
    BulkList values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<std::uint32_t>(i * 2654435761u));
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(values[i], static_cast<std::uint32_t>(i * 2654435761u)) << i;
    }
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values[9], static_cast<std::uint32_t>(9 * 2654435761u));
}

TEST(BulkMemory, LargeBlocksStartOnAHugePage) {
    struct Case {
        const char* name;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"exactly the bulk size", BULK_BLOCK_BYTES},
        {"not a whole number of huge pages", BULK_BLOCK_BYTES * 3 + 12},
    };
    for (const Case& c : cases) {
        void* block = allocate_bulk(c.bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HUGE_PAGE_BYTES, 0u) << c.name;
        // The whole block is writable.
        static_cast<unsigned char*>(block)[0] = 1;
        static_cast<unsigned char*>(block)[c.bytes - 1] = 1;
        free_bulk(block, c.bytes);
    }
}

// The hint may cover ranges that hold no whole huge page, or start inside
// one: it changes no byte either way.
TEST(BulkMemory, HugePageHintKeepsTheBytes) {
    std::vector<unsigned char> bytes(3 * HUGE_PAGE_BYTES, 0x5A);
    const struct {
        const char* name;
        std::size_t offset;
        std::size_t length;
    } cases[] = {
        {"empty range", 0, 0},
        {"shorter than a huge page", 5, 4096},
        {"unaligned start over whole pages", 7, bytes.size() - 7},
    };
    for (const auto& c : cases) {
        advise_huge_pages(bytes.data() + c.offset, c.length);
        EXPECT_EQ(bytes.front(), 0x5A) << c.name;
        EXPECT_EQ(bytes[HUGE_PAGE_BYTES + 3], 0x5A) << c.name;
        EXPECT_EQ(bytes.back(), 0x5A) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
