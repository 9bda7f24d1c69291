/*
 * Decides, per cascade, how a frame's shadow depth is produced from what the cache records the two
 * atlases already hold, then records what they hold afterwards. A draw counts as still only by its
 * index: below the scene's draw count it is the scene's own, any other index moves. The
 * ShadowCache is the shared state: hold_places and plan_shadows only read it, while
 * commit_shadows, forget_shadows and follow_scene write it. hold_places adjusts the places before
 * plan_shadows reads them, and commit_shadows takes the plan that was drawn.
 */
#include "renderer/shadow_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ilvo {
namespace {

// Bit for bit: a matrix that differs only by rounding draws other texels.
bool same_matrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.data(), b.data(), sizeof(Mat4)) == 0; }

// A match needs the same light matrix bit for bit and the same caster indices in the same order;
// an empty optional never matches.
bool holds(const std::optional<StillDepth>& depth, const Mat4& light, const std::vector<std::uint32_t>& casters) {
    return depth && same_matrix(depth->light, light) && depth->casters == casters;
}

// Assigned in place: the lists keep their capacity from frame to frame. No
// band of the margin is drawn yet.
void remember(std::optional<StillDepth>& depth, const Mat4& light, const CascadePlace& place,
              const std::vector<std::uint32_t>& casters) {
    if (!depth) depth.emplace();
    depth->light = light;
    depth->place = place;
    depth->casters = casters;
    depth->drawn_bands = {};
}

// Clearing first lets the vector keep its capacity from frame to frame.
void take_still(const DrawSource& source, const std::vector<std::uint32_t>& list, std::vector<std::uint32_t>& still) {
    const auto scene_draw_count = static_cast<std::uint32_t>(source.scene_draws.size());
    still.clear();
    for (const std::uint32_t index : list) {
        if (index < scene_draw_count) still.push_back(index);
    }
}

// In 64 bits: a place far out lies at an end of the 32-bit range, and the
// difference of two ends does not fit in 32.
bool within_shift(const CascadePlace& kept, const CascadePlace& place, std::int32_t limit) {
    const auto apart = [limit](std::int32_t from, std::int32_t to) {
        return std::abs(std::int64_t{to} - from) <= limit;
    };
    return apart(kept.column, place.column) && apart(kept.row, place.row);
}

// A shifted copy of the kept depth serves: the same depth range, not too
// far, and no caster lost whose shadow the copy would keep.
bool shiftable(const std::optional<StillDepth>& kept, const CascadePlace& place, bool lost, std::int32_t limit) {
    // The depth is compared bit for bit, so only a place whose depth hold_places snapped to the
    // kept one passes; any other difference sends plan_shadows to a full redraw of the kept depth.
    return kept && std::memcmp(&kept->place.depth, &place.depth, sizeof(float)) == 0 &&
           within_shift(kept->place, place, limit) && !lost;
}

}  // namespace

void split_casters(const DrawSource& source, const CascadeLists& cascades, const CascadeLists& kept_cascades,
                   CascadeCasters& casters) {
    const auto scene_draw_count = static_cast<std::uint32_t>(source.scene_draws.size());
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        take_still(source, kept_cascades[i], casters.kept_still[i]);
        casters.still[i].clear();
        casters.moving[i].clear();
        casters.still_triangles[i] = 0;
        for (const std::uint32_t index : cascades[i]) {
            if (index < scene_draw_count) {
                casters.still[i].push_back(index);
                casters.still_triangles[i] += source.draw(index).index_count / 3;
            } else {
                casters.moving[i].push_back(index);
            }
        }
    }
}

bool ShadowPlan::any_redraw() const {
    return std::any_of(cascades.begin(), cascades.end(),
                       [](const CascadeWork& w) { return w.redraw_kept || w.redraw_sampled; });
}

bool ShadowPlan::any_kept_drawing() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) {
        return w.redraw_kept || std::find(w.draw_bands.begin(), w.draw_bands.end(), true) != w.draw_bands.end();
    });
}

bool ShadowPlan::any_copy() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.copy; });
}

bool ShadowPlan::any_sampled_drawing() const {
    return std::any_of(cascades.begin(), cascades.end(),
                       [](const CascadeWork& w) { return w.redraw_sampled || w.draw_moving || w.draw_added; });
}

void hold_places(const ShadowCache& cache, CascadePlaces& places) {
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        const std::optional<StillDepth>& kept = cache.kept[i];
        // Kept depth 40.0 and a new depth of 52.5 give 40.0, while 57.0 stays as it is; this exact
        // copy is what lets shiftable's bitwise test pass.
        if (kept && within_shift(kept->place, places[i], SHIFT_LIMITS[i]) &&
            std::abs(places[i].depth - kept->place.depth) <= DEPTH_HOLD) {
            places[i].depth = kept->place.depth;
        }
    }
}

ShadowPlan plan_shadows(const ShadowCache& cache, const CascadeFrame& frame, const CascadeCasters& casters,
                        std::uint64_t keep_from) {
    ShadowPlan plan;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        CascadeWork& work = plan.cascades[i];
        const std::vector<std::uint32_t>& still = casters.still[i];
        work.draw_moving = !casters.moving[i].empty();
        // With keep_from 100000 and 60000 still triangles, the cascade is drawn straight into the
        // sampled atlas, and the kept depth is not consulted.
        if (work.draw_moving && casters.still_triangles[i] < keep_from) {
            work.redraw_sampled = true;
            continue;
        }
        if (!work.draw_moving && holds(cache.sampled[i], frame.lights[i], still)) continue;
        work.copy = true;
        if (holds(cache.kept[i], frame.lights[i], still)) continue;
        if (shiftable(cache.kept[i], frame.places[i], frame.lost[i], SHIFT_LIMITS[i])) {
            work.draw_added = true;
            // The shift is the new place minus the kept place: column 105 against 100 and row 37
            // against 40 give shift_x 5 and shift_y -3, so the right and upper bands are needed.
            // within_shift has bounded both, so the 32-bit difference fits.
            work.shift_x = frame.places[i].column - cache.kept[i]->place.column;
            work.shift_y = frame.places[i].row - cache.kept[i]->place.row;
            const std::array<bool, 4> needed = shifted_bands(work.shift_x, work.shift_y);
            for (std::size_t b = 0; b < needed.size(); ++b) work.draw_bands[b] = needed[b] && !cache.kept[i]->drawn_bands[b];
        } else {
            work.redraw_kept = true;
        }
    }
    return plan;
}

ShadowPlan without_kept_atlas(const ShadowPlan& plan) {
    ShadowPlan fresh = plan;
    for (CascadeWork& work : fresh.cascades) {
        // Copying cascades drop the shift, bands and kept redraw; the cascades that did not copy
        // were already left alone or drawn afresh.
        if (work.copy) work = {.redraw_sampled = true, .draw_moving = work.draw_moving};
    }
    return fresh;
}

void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, const CascadeFrame& frame,
                    const CascadeCasters& casters, const std::array<BandLists, CASCADE_COUNT>& bands) {
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = plan.cascades[i];
        // remember clears drawn_bands, and a plan never sets bands together with redraw_kept;
        // bands only come with a shiftable kept depth, so kept[i] exists below.
        if (work.redraw_kept) remember(cache.kept[i], frame.lights[i], frame.places[i], casters.still[i]);
        for (std::size_t b = 0; b < work.draw_bands.size(); ++b) {
            if (!work.draw_bands[b]) continue;
            cache.kept[i]->bands[b] = bands[i][b];
            cache.kept[i]->drawn_bands[b] = true;
        }
        // Moving casters drawn over the sampled atlas spoil it as a still depth, so it is
        // forgotten.
        if (work.draw_moving) {
            cache.sampled[i].reset();
        } else if (work.copy || work.redraw_sampled) {
            remember(cache.sampled[i], frame.lights[i], frame.places[i], casters.still[i]);
        }
    }
}

std::array<TexelRect, 4> margin_bands(std::int32_t size, std::int32_t margin) {
    // Above and below span the whole width with the corners, left and right only the cascade's
    // height: size 2048 and margin 256 give {0,0,2560,256}, {0,2304,2560,256}, {0,256,256,2048}
    // and {2304,256,256,2048}.
    const std::int32_t whole = size + 2 * margin;
    return {TexelRect{0, 0, whole, margin}, TexelRect{0, margin + size, whole, margin},
            TexelRect{0, margin, margin, size}, TexelRect{margin + size, margin, margin, size}};
}

std::array<bool, 4> shifted_bands(std::int32_t shift_x, std::int32_t shift_y) {
    return {shift_y < 0, shift_y > 0, shift_x < 0, shift_x > 0};
}

void forget_shadows(ShadowCache& cache) { cache = ShadowCache{}; }

void follow_scene(ShadowCache& cache, std::span<const SceneDraw> scene_draws) {
    // Compared by pointer and size only: other contents in the same storage go unnoticed, while
    // equal contents at a new address forget everything.
    if (cache.scene.data() == scene_draws.data() && cache.scene.size() == scene_draws.size()) return;
    forget_shadows(cache);
    cache.scene = scene_draws;
}

}  // namespace ilvo
