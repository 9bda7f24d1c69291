/*
 * Cuts a pass's draw list into runs under a triangle budget; in the shadow pass, a draw with a
 * shadow range counts that range's triangles.
 */
#include "renderer/draw_batches.h"

namespace ilvo {

std::uint64_t pass_triangles(const SceneDraw& draw, DrawPass pass) {
    const bool shadow_range = pass == DrawPass::shadow && draw.shadow_range != 0;
    return (shadow_range ? draw.shadow_index_count : draw.index_count) / 3;
}

DrawBatch draw_batch(const DrawSource& source, std::span<const std::uint32_t> list, DrawPass pass, std::uint64_t used,
                     std::uint64_t budget) {
    DrawBatch batch;
    for (const std::uint32_t index : list) {
        const std::uint64_t triangles = pass_triangles(source.draw(index), pass);
        const bool empty_pass = used == 0 && batch.draws == 0;
        // With used 30000 and a budget of 32768, a 3000-triangle draw ends the batch; with used 0,
        // the first draw is always taken.
        if (!empty_pass && used + batch.triangles + triangles > budget) break;
        ++batch.draws;
        batch.triangles += triangles;
    }
    return batch;
}

}  // namespace ilvo
