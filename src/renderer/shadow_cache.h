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
// A walking camera moves each cascade by whole texels. The kept atlas holds
// room for a margin of texels around each cascade, drawn a band at a time
// once a shift first needs it. While the camera stays near where the kept
// depth was drawn, the cascade keeps that depth range, the kept depth and
// its margin are copied shifted by the texels walked, and only the casters
// they lack are drawn over the copy. Its depth range then follows the
// camera in steps rather than continuously, and the copied depth may differ
// from a fresh drawing by rounding.

#include <algorithm>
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
// both in the list's order, with the triangles of the still ones; and the
// scene's own draws of each cascade's kept volume.
struct CascadeCasters {
    CascadeLists still;
    CascadeLists moving;
    std::array<std::uint64_t, CASCADE_COUNT> still_triangles{};
    CascadeLists kept_still;
};

// Splits `cascades` at the first extra draw of `source`, and takes the
// scene's own draws of `kept_cascades`.
void split_casters(const DrawSource& source, const CascadeLists& cascades, const CascadeLists& kept_cascades,
                   CascadeCasters& casters);

// Below this many still triangles a cascade with moving casters is drawn
// afresh rather than copied: on the software driver, copying a 2048 x 2048
// quadrant costs about as much as drawing 100k triangles into it.
constexpr std::uint64_t KEEP_FROM_TRIANGLES = 100000;

// The casters of each band of a cascade's margin: above, below, left and
// right of it.
using BandLists = std::array<std::vector<std::uint32_t>, 4>;

// The still depth one atlas quadrant holds: its light matrix, place and
// casters; in the kept atlas also the bands of its margin drawn so far.
struct StillDepth {
    Mat4 light{};
    CascadePlace place;
    std::vector<std::uint32_t> casters;
    BandLists bands;
    std::array<bool, 4> drawn_bands{};
};

// The kept depth of a cascade is copied shifted while the cascade has moved
// at most its limit of texels along each axis since it was drawn, and the
// camera's centre at most DEPTH_HOLD metres along the light. The kept atlas
// has room for that many texels more on every side of each cascade, its
// margin: a copy shifted within the limit uncovers nothing. A step moves
// the near cascades tens of texels and the far one one or two; a band of
// the margin costs about as much to draw as the casters it crosses.
constexpr std::array<std::int32_t, CASCADE_COUNT> SHIFT_LIMITS{256, 256, 128, 64};
constexpr std::int32_t LARGEST_SHIFT = 256;
static_assert(*std::max_element(SHIFT_LIMITS.begin(), SHIFT_LIMITS.end()) == LARGEST_SHIFT);
constexpr float DEPTH_HOLD = 16.0f;

// A band is drawn from a frame whose cascade lies up to a shift limit of
// texels from where the kept depth was drawn: its casters lie within twice
// the largest limit of the frame's cascade, in its clip space (1 is the
// edge of the cascade).
constexpr float KEPT_CLIP_REACH = 1.0f + 4.0f * static_cast<float>(LARGEST_SHIFT) / CASCADE_RESOLUTION;

// What is kept rests on what does not change while the game runs: the sun,
// the cascades' half-widths (a place counts texels of its cascade) and the
// scene's own draws. The cache knows the span of draws its depth was drawn
// from and is forgotten when a frame brings another (follow_scene); draws
// changed in place within the same span are not seen.
struct ShadowCache {
    std::span<const SceneDraw> scene;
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
    // kept texel x + shift): the still casters the kept depth lacks are
    // drawn over it.
    bool draw_added = false;
    std::int32_t shift_x = 0;
    std::int32_t shift_y = 0;
    // The bands of the kept margin the shifted copy takes texels from and
    // that are not drawn yet: into the kept atlas, before the copy.
    std::array<bool, 4> draw_bands{};
};

struct ShadowPlan {
    std::array<CascadeWork, CASCADE_COUNT> cascades{};
    bool any_redraw() const;  // still casters into either atlas
    bool any_kept_drawing() const;  // a cascade or a band into the kept atlas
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

// `plan` for a renderer without a kept atlas: each cascade it copies into
// the sampled atlas is drawn there afresh instead, its still casters then
// the moving ones. The cache is kept as for `plan`, so that the cascades
// hold the depth ranges a kept atlas would: a still camera gets the same
// picture to the byte, a walking one differs by a copy's rounding.
ShadowPlan without_kept_atlas(const ShadowPlan& plan);

// Records in `cache` what the atlases hold once `plan` has been drawn, the
// bands it draws with the casters of `bands`.
void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, const CascadeFrame& frame,
                    const CascadeCasters& casters, const std::array<BandLists, CASCADE_COUNT>& bands);

// Texels of a cascade's quadrant.
struct TexelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The four bands a kept quadrant holds around its cascade of `size` texels
// across, in the texels of the cascade with its margin: above, below, left
// and right.
std::array<TexelRect, 4> margin_bands(std::int32_t size, std::int32_t margin);

// The bands a copy shifted by `shift_x`, `shift_y` takes texels from.
std::array<bool, 4> shifted_bands(std::int32_t shift_x, std::int32_t shift_y);

// Forgets every kept cascade: the next frame redraws them all.
void forget_shadows(ShadowCache& cache);

// Forgets every kept cascade when `scene_draws` is not the span the kept
// depth was drawn from, then takes it as that span.
void follow_scene(ShadowCache& cache, std::span<const SceneDraw> scene_draws);

}  // namespace ilvo
