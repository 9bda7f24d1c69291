#pragma once
// Which shadow cascades a frame must redraw. The sun never moves and the
// scene's own draws never change, so a cascade whose light matrix and still
// casters are those of its last drawing still holds the same depth: a
// cascade where nothing moves is left as it is. The still depth of each
// cascade is kept in a second atlas and copied into the sampled one. Where
// something moves (the frame's extra draws: characters, pieces, dropped
// items), the moving casters are drawn over the copy; a cascade with few
// still casters is then drawn afresh instead.
//
// A walking camera moves each cascade by whole texels. While it stays near
// where the kept depth was drawn, the cascade keeps that depth range, the
// kept depth is copied shifted by the texels walked, and only the strips the
// shift uncovers (and casters the kept depth lacks) are drawn. Its depth
// range then follows the camera in steps rather than continuously, and the
// copied depth may differ from a fresh drawing by rounding.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "renderer/culling.h"
#include "renderer/frame_uniforms.h"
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

// The still depth one atlas quadrant holds: its light matrix, place and casters.
struct StillDepth {
    Mat4 light{};
    CascadePlace place;
    std::vector<std::uint32_t> casters;
};

// The kept depth of a cascade is copied shifted while the cascade has moved
// at most this many texels along each axis since it was drawn, and the
// camera's centre at most DEPTH_HOLD metres along the light.
constexpr std::int32_t SHIFT_LIMIT = 256;
constexpr float DEPTH_HOLD = 16.0f;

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
    // The copy is shifted by these texels (the sampled texel x shows the
    // kept texel x + shift): what the shift uncovers and the still casters
    // the kept depth lacks are drawn over it.
    bool draw_uncovered = false;
    std::int32_t shift_x = 0;
    std::int32_t shift_y = 0;
};

struct ShadowPlan {
    std::array<CascadeWork, CASCADE_COUNT> cascades{};
    bool any_redraw() const;  // still casters into either atlas
    bool any_kept_redraw() const;
    bool any_copy() const;
    bool any_sampled_drawing() const;  // still or moving casters into the sampled atlas
};

// Each cascade of one frame: where it lies and its light matrix there.
struct CascadeFrame {
    CascadePlaces places{};
    std::array<Mat4, CASCADE_COUNT> lights{};
    // Kept casters now past the draw distance while still in the cascade:
    // a copy of the kept depth would keep their shadow.
    std::array<bool, CASCADE_COUNT> lost{};
};

// Moves the depth of each of `places` to where its kept depth was drawn
// while a shifted copy of that may serve.
void hold_places(const ShadowCache& cache, CascadePlaces& places);

// Cascades with moving casters and at least `keep_from` still triangles are
// drawn over a copy of the kept depth.
ShadowPlan plan_shadows(const ShadowCache& cache, const CascadeFrame& frame, const CascadeCasters& casters,
                        std::uint64_t keep_from);

// Records in `cache` what the atlases hold once `plan` has been drawn.
void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, const CascadeFrame& frame,
                    const CascadeCasters& casters);

// Texels of a cascade's quadrant.
struct TexelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The columns and the rows of a quadrant `size` texels across that a copy
// shifted by `shift_x`, `shift_y` leaves uncovered; empty where it leaves none.
std::array<TexelRect, 2> uncovered_strips(std::int32_t shift_x, std::int32_t shift_y, std::int32_t size);

// Forgets every kept cascade: the next frame redraws them all.
void forget_shadows(ShadowCache& cache);

}  // namespace ilvo
