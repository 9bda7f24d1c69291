#include "renderer/shadow_cache.h"

#include <algorithm>
#include <cstring>

namespace ilvo {
namespace {

// Bit for bit: a matrix that differs only by rounding draws other texels.
bool same_matrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.data(), b.data(), sizeof(Mat4)) == 0; }

bool holds(const std::optional<StillDepth>& depth, const Mat4& light, const std::vector<std::uint32_t>& casters) {
    return depth && same_matrix(depth->light, light) && depth->casters == casters;
}

// Assigned in place: the lists keep their capacity from frame to frame.
void remember(std::optional<StillDepth>& depth, const Mat4& light, const std::vector<std::uint32_t>& casters) {
    if (!depth) depth.emplace();
    depth->light = light;
    depth->casters = casters;
}

}  // namespace

void split_casters(const DrawSource& source, const CascadeLists& cascades, CascadeCasters& casters) {
    const auto scene_draw_count = static_cast<std::uint32_t>(source.scene_draws.size());
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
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

bool ShadowPlan::any_kept_redraw() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.redraw_kept; });
}

bool ShadowPlan::any_copy() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.copy; });
}

bool ShadowPlan::any_sampled_drawing() const {
    return std::any_of(cascades.begin(), cascades.end(),
                       [](const CascadeWork& w) { return w.redraw_sampled || w.draw_moving; });
}

ShadowPlan plan_shadows(const ShadowCache& cache, std::span<const Mat4, CASCADE_COUNT> lights,
                        const CascadeCasters& casters, std::uint64_t keep_from) {
    ShadowPlan plan;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        CascadeWork& work = plan.cascades[i];
        const std::vector<std::uint32_t>& still = casters.still[i];
        const bool kept = holds(cache.kept[i], lights[i], still);
        work.draw_moving = !casters.moving[i].empty();
        if (work.draw_moving && casters.still_triangles[i] < keep_from) {
            work.redraw_sampled = true;
        } else if (work.draw_moving) {
            work.redraw_kept = !kept;
            work.copy = true;
        } else if (!holds(cache.sampled[i], lights[i], still)) {
            work.copy = kept;
            work.redraw_sampled = !kept;
        }
    }
    return plan;
}

void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, std::span<const Mat4, CASCADE_COUNT> lights,
                    const CascadeCasters& casters) {
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = plan.cascades[i];
        if (work.redraw_kept) remember(cache.kept[i], lights[i], casters.still[i]);
        if (work.draw_moving) {
            cache.sampled[i].reset();
        } else if (work.copy || work.redraw_sampled) {
            remember(cache.sampled[i], lights[i], casters.still[i]);
        }
    }
}

void forget_shadows(ShadowCache& cache) { cache = ShadowCache{}; }

}  // namespace ilvo
