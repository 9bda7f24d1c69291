/*
 * Lays out each cascade's kept depth in the kept atlas and plans the copies from there into the
 * sampled atlas. kept_pieces gives, for the cascade and each of its four margin bands, its area in
 * the cascade's margined coordinates and its corner in the kept atlas. kept_copies moves a
 * cascade-sized window by the shift, intersects it with each piece, and turns each overlap into a
 * TexelCopy. kept_atlas_fits tells whether a device can create the kept atlas at all.
 */
#include "renderer/kept_layout.h"

#include <algorithm>

namespace ilvo {

bool kept_atlas_fits(const DeviceExtents& extents) {
    constexpr auto width = static_cast<std::uint32_t>(KEPT_ATLAS_WIDTH);
    constexpr auto height = static_cast<std::uint32_t>(KEPT_ATLAS_HEIGHT);
    // The square image limit bounds the larger side, while the framebuffer limits are checked for
    // each side separately.
    return std::max(width, height) <= extents.image_side && width <= extents.framebuffer_width &&
           height <= extents.framebuffer_height;
}

TexelRect cascade_quadrant(std::uint32_t cascade) {
    // Cascades 0 and 1 fill the top row and cascades 2 and 3 the bottom row. For example, cascade
    // 3 starts at (2048, 2048).
    return {static_cast<std::int32_t>(cascade % 2) * CASCADE_TEXELS,
            static_cast<std::int32_t>(cascade / 2) * CASCADE_TEXELS, CASCADE_TEXELS, CASCADE_TEXELS};
}

std::array<KeptPiece, 5> kept_pieces(std::uint32_t cascade) {
    const std::int32_t margin = SHIFT_LIMITS[cascade];
    const std::array<TexelRect, 4> bands = margin_bands(CASCADE_TEXELS, margin);
    const TexelRect quadrant = cascade_quadrant(cascade);
    const auto c = static_cast<std::int32_t>(cascade);
    // The bands above and below a cascade are stacked at x = 4096, LARGEST_SHIFT rows per band in
    // cascade order. The bands to the left and right sit beside that column, starting at y = 2048.
    const std::int32_t across = 2 * CASCADE_TEXELS;  // where the column of bands begins
    return {KeptPiece{{margin, margin, CASCADE_TEXELS, CASCADE_TEXELS}, quadrant.x, quadrant.y},
            KeptPiece{bands[0], across, (2 * c) * LARGEST_SHIFT},
            KeptPiece{bands[1], across, (2 * c + 1) * LARGEST_SHIFT},
            KeptPiece{bands[2], across + (2 * c) * LARGEST_SHIFT, CASCADE_TEXELS},
            KeptPiece{bands[3], across + (2 * c + 1) * LARGEST_SHIFT, CASCADE_TEXELS}};
}

KeptCopies kept_copies(std::uint32_t cascade, std::int32_t shift_x, std::int32_t shift_y) {
    const TexelRect to = cascade_quadrant(cascade);
    const std::int32_t margin = SHIFT_LIMITS[cascade];
    // With a shift of 0, the window covers exactly the area of the cascade piece.
    const TexelRect window{margin + shift_x, margin + shift_y, CASCADE_TEXELS, CASCADE_TEXELS};
    KeptCopies result;
    for (const KeptPiece& piece : kept_pieces(cascade)) {
        const std::int32_t x0 = std::max(window.x, piece.area.x);
        const std::int32_t y0 = std::max(window.y, piece.area.y);
        const std::int32_t x1 = std::min(window.x + window.width, piece.area.x + piece.area.width);
        const std::int32_t y1 = std::min(window.y + window.height, piece.area.y + piece.area.height);
        // If the window and a piece do not overlap, no copy is made for that piece.
        if (x1 <= x0 || y1 <= y0) continue;
        // The overlap's offset from each corner carries into both atlases. With shift_x = 5, the
        // overlap starts 5 texels into the cascade piece, so the copy reads from stored_x + 5 and
        // writes at the quadrant's own x.
        result.copies[result.count++] = {piece.stored_x + x0 - piece.area.x,
                                         piece.stored_y + y0 - piece.area.y,
                                         to.x + x0 - window.x,
                                         to.y + y0 - window.y,
                                         x1 - x0,
                                         y1 - y0};
    }
    return result;
}

}  // namespace ilvo
