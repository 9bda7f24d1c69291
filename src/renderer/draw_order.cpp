/*
 * Sorts draw-index lists stably so that recording changes state less often: the main list by
 * skinned flag, pipeline key and material, and the depth and cascade lists by skinned flag and
 * material.
 */
#include "renderer/draw_order.h"

#include <algorithm>

namespace ilvo {
namespace {

template <class Less>
void stable_sort_list(std::vector<std::uint32_t>& list, Less less) {
    // Short lists get an in-place insertion sort that allocates nothing. It shifts only on
    // strictly less, so equal keys keep their order.
    if (list.size() > INSERTION_SORT_LIMIT) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::uint32_t moving = list[i];
        std::size_t j = i;
        for (; j > 0 && less(moving, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = moving;
    }
}

}  // namespace

DrawSortKey draw_item_sort_key(const DrawSource& source, std::uint32_t index) {
    const SceneDraw& draw = source.draw(index);
    const SceneMaterial* material = source.material_of(draw);
    // A draw without a known material gets pipeline 0, so it sorts with the opaque single-sided
    // draws.
    return {static_cast<std::uint8_t>(draw.skinned != 0 ? 1 : 0), material != nullptr ? pipeline_key(*material) : 0u,
            draw.material};
}

void sort_main_list(std::vector<std::uint32_t>& list, const DrawSource& source) {
    stable_sort_list(list, [&](std::uint32_t a, std::uint32_t b) {
        return draw_item_sort_key(source, a) < draw_item_sort_key(source, b);
    });
}

void sort_shadow_list(std::vector<std::uint32_t>& list, const DrawSource& source) {
    stable_sort_list(list, [&](std::uint32_t a, std::uint32_t b) {
        const SceneDraw& da = source.draw(a);
        const SceneDraw& db = source.draw(b);
        // With mixed flags, a is first exactly when b is the skinned one.
        if ((da.skinned != 0) != (db.skinned != 0)) return db.skinned != 0;
        return da.material < db.material;
    });
}

}  // namespace ilvo
