#pragma once
// Which shadow cascades a frame must redraw. The sun never moves and the
// scene's own draws never change, so a cascade whose light matrix and still
// casters are those of its last drawing still holds the same depth: a
// cascade where nothing moves is left as it is. Where something moves (the
// frame's extra draws: characters, pieces, dropped items), the still depth
// of a cascade with many still casters is kept in a second atlas, copied
// back and the moving casters are drawn over the copy; a light one is drawn
// afresh.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "renderer/culling.h"
#include "scene/geometry.h"

namespace ilvo {

using CascadeLists = std::array<std::vector<std::uint32_t>, CASCADE_COUNT>;

// Each cascade list split into the scene's own draws and the extra draws,
// both in the list's order, with the triangles of the still ones.
struct CascadeCasters {
    CascadeLists still;
    CascadeLists moving;
    std::array<std::uint64_t, CASCADE_COUNT> still_triangles{};
};

// Splits `cascades` at the first extra draw of `source`.
void split_casters(const DrawSource& source, const CascadeLists& cascades, CascadeCasters& casters);

// Below this many still triangles a cascade with moving casters is drawn
// afresh rather than copied: on the software driver, copying a 2048 x 2048
// quadrant costs about as much as drawing 100k triangles into it.
constexpr std::uint64_t KEEP_FROM_TRIANGLES = 100000;

// The still depth one atlas quadrant holds: its light matrix and casters.
struct StillDepth {
    Mat4 light{};
    std::vector<std::uint32_t> casters;
};

struct ShadowCache {
    std::array<std::optional<StillDepth>, CASCADE_COUNT> kept;
    // What the sampled atlas holds where nothing moving has been drawn over
    // the still depth; empty once something has.
    std::array<std::optional<StillDepth>, CASCADE_COUNT> sampled;
};

struct CascadeWork {
    bool redraw_kept = false;     // the still casters into the kept atlas
    bool copy = false;            // kept atlas to the sampled atlas
    bool redraw_sampled = false;  // the still casters straight into the sampled atlas
    bool draw_moving = false;     // into the sampled atlas, over the copy
};

struct ShadowPlan {
    std::array<CascadeWork, CASCADE_COUNT> cascades{};
    bool any_redraw() const;  // still casters into either atlas
    bool any_kept_redraw() const;
    bool any_copy() const;
    bool any_sampled_drawing() const;  // still or moving casters into the sampled atlas
};

// Cascades with moving casters and at least `keep_from` still triangles are
// drawn over a copy of the kept depth.
ShadowPlan plan_shadows(const ShadowCache& cache, std::span<const Mat4, CASCADE_COUNT> lights,
                        const CascadeCasters& casters, std::uint64_t keep_from);

// Records in `cache` what the atlases hold once `plan` has been drawn.
void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, std::span<const Mat4, CASCADE_COUNT> lights,
                    const CascadeCasters& casters);

// Forgets every kept cascade: the next frame redraws them all.
void forget_shadows(ShadowCache& cache);

}  // namespace ilvo
