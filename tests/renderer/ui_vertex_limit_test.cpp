// How many of a frame's user-interface vertices the overlay draws: all of
// them up to 120,000, the room of its vertex buffers; the rest are dropped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "renderer/ui_vertex_limit.h"

namespace ilvo {
namespace {

TEST(UiVertexLimit, AFrameDrawsAtMostOneHundredTwentyThousandVertices) {
    const struct {
        const char* what;
        std::size_t count;
        std::uint32_t drawn;
    } cases[] = {
        {"no vertices: nothing is drawn", 0, 0},
        {"one vertex", 1, 1},
        {"exactly the buffer's room", 120000, 120000},
        {"one more: the last vertex is dropped", 120001, 120000},
        {"far more than fits", std::size_t{1} << 40, 120000},
    };
    for (const auto& c : cases) EXPECT_EQ(ui_vertices_drawn(c.count), c.drawn) << c.what;
}

}  // namespace
}  // namespace ilvo
