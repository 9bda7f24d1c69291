/*
 * Checks the orders sort_main_list and sort_shadow_list give a list of draw indices. The main list
 * sorts by skinned, then pipeline key, then material; the shadow list sorts by skinned, then
 * material only. Both are also compared with a std::stable_sort by the same keys, on shuffled
 * lists of random draws at lengths on both sides of INSERTION_SORT_LIMIT, so draws with equal keys
 * must keep their input order at every length.
 */
#include "renderer/draw_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "draw_fixture.h"

namespace ilvo {
namespace {

using test::draw_at;
using test::material;
using List = std::vector<std::uint32_t>;

// Materials 0 to 3 take pipeline keys 0 to 3; material 4 is opaque again.
test::DrawFixture keyed_materials() {
    test::DrawFixture f;
    f.materials = {material(AlphaMode::opaque, false), material(AlphaMode::mask, false),
                   material(AlphaMode::opaque, true), material(AlphaMode::mask, true),
                   material(AlphaMode::opaque, false)};
    return f;
}

// The plain reference: a stable sort by the same keys.
List reference_main(List list, const DrawSource& source) {
    // draw_item_sort_key is the key the main sort itself uses, so the two can differ only in
    // order, and std::stable_sort keeps equal keys in input order.
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
        return draw_item_sort_key(source, a) < draw_item_sort_key(source, b);
    });
    return list;
}

List reference_shadow(List list, const DrawSource& source) {
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
        const SceneDraw& da = source.draw(a);
        const SceneDraw& db = source.draw(b);
        // std::pair compares skinned first, so every skinned draw comes after every static one;
        // material index breaks ties, and the pipeline plays no part.
        return std::pair(da.skinned, da.material) < std::pair(db.skinned, db.material);
    });
    return list;
}

TEST(DrawOrder, MainKeyIsSkinnedThenPipelineThenMaterial) {
    test::DrawFixture f = keyed_materials();
    f.scene = {draw_at(4, {}), draw_at(3, {}), draw_at(0, {}, true), draw_at(1, {}), draw_at(0, {}), draw_at(2, {})};
    List list{0, 1, 2, 3, 4, 5};
    // Draws 4 and 0 both take key 0, and draw 4 leads because its material 0 is lower than draw
    // 0's material 4; draws 3, 5 and 1 follow by keys 1, 2 and 3.
    sort_main_list(list, f.source());
    // Opaque single-sided (materials 0 and 4), masked single-sided, opaque
    // double-sided, masked double-sided; the skinned draw last.
    EXPECT_EQ(list, (List{4, 0, 3, 5, 1, 2}));
}

TEST(DrawOrder, MaskedDoubleSidedSortsAfterEverySingleSidedMaterial) {
    test::DrawFixture f = keyed_materials();
    f.scene = {draw_at(3, {}), draw_at(4, {}), draw_at(1, {})};
    List list{0, 1, 2};
    sort_main_list(list, f.source());
    EXPECT_EQ(list.back(), 0u);
}

TEST(DrawOrder, ShadowKeyIgnoresThePipeline) {
    test::DrawFixture f = keyed_materials();
    f.scene = {draw_at(3, {}), draw_at(1, {}, true), draw_at(0, {}), draw_at(4, {})};
    List list{0, 1, 2, 3};
    // Static draws 2, 0 and 3 have materials 0, 3 and 4 and sort by material alone, whatever their
    // keys; skinned draw 1 comes last.
    sort_shadow_list(list, f.source());
    EXPECT_EQ(list, (List{2, 0, 3, 1}));
}

TEST(DrawOrder, ShortAndLongListsAgreeWithAStableSortAndKeepEqualKeysInOrder) {
    test::DrawFixture f = keyed_materials();
    // The fixed seed gives the same scene and shuffles on every run; about one draw in four is
    // skinned, and each takes one of the five materials.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        f.scene.push_back(draw_at(random() % 5, {}, random() % 4 == 0));
    }
    for (const std::size_t length :
         {std::size_t{2}, std::size_t{19}, INSERTION_SORT_LIMIT, std::size_t{21}, std::size_t{64}, std::size_t{200}}) {
        // In any order: equal keys must keep the order they came in.
        List list;
        for (std::uint32_t i = 0; i < length; ++i) list.push_back(i);
        std::shuffle(list.begin(), list.end(), random);

        List main = list;
        sort_main_list(main, f.source());
        EXPECT_EQ(main, reference_main(list, f.source())) << length << " draws";
        List shadow = list;
        sort_shadow_list(shadow, f.source());
        EXPECT_EQ(shadow, reference_shadow(list, f.source())) << length << " draws";
    }
}

}  // namespace
}  // namespace ilvo
