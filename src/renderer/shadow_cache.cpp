#include "renderer/shadow_cache.h"

#include <algorithm>
#include <cstring>

namespace ilvo {
namespace {

// Bit for bit: a matrix that differs only by rounding draws other texels.
bool same_matrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.data(), b.data(), sizeof(Mat4)) == 0; }

bool still_fresh(const std::optional<KeptCascade>& kept, const Mat4& light, const std::vector<std::uint32_t>& casters) {
    return kept && same_matrix(kept->light, light) && kept->casters == casters;
}

}  // namespace

void split_casters(const CascadeLists& cascades, std::uint32_t scene_draw_count, CascadeCasters& casters) {
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        casters.still[i].clear();
        casters.moving[i].clear();
        for (const std::uint32_t index : cascades[i]) {
            (index < scene_draw_count ? casters.still[i] : casters.moving[i]).push_back(index);
        }
    }
}

bool ShadowPlan::any_redraw() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.redraw_still; });
}

bool ShadowPlan::any_copy() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.copy; });
}

bool ShadowPlan::any_moving() const {
    return std::any_of(cascades.begin(), cascades.end(), [](const CascadeWork& w) { return w.draw_moving; });
}

ShadowPlan plan_shadows(const ShadowCache& cache, std::span<const Mat4, CASCADE_COUNT> lights,
                        const CascadeCasters& casters) {
    ShadowPlan plan;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        CascadeWork& work = plan.cascades[i];
        work.redraw_still = !still_fresh(cache.kept[i], lights[i], casters.still[i]);
        work.copy = work.redraw_still || !cache.atlas_is_copy[i];
        work.draw_moving = !casters.moving[i].empty();
    }
    return plan;
}

void commit_shadows(ShadowCache& cache, const ShadowPlan& plan, std::span<const Mat4, CASCADE_COUNT> lights,
                    const CascadeCasters& casters) {
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        if (plan.cascades[i].redraw_still) {
            // Assigned in place: the kept list keeps its capacity from frame to frame.
            if (!cache.kept[i]) cache.kept[i].emplace();
            cache.kept[i]->light = lights[i];
            cache.kept[i]->casters = casters.still[i];
        }
        cache.atlas_is_copy[i] = !plan.cascades[i].draw_moving;
    }
}

void forget_shadows(ShadowCache& cache) { cache = ShadowCache{}; }

}  // namespace ilvo
