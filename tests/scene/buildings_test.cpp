/*
 * Checks the building placement against fixed expectations: the count and number of tries, the
 * storey and danger-zone spread, the exact box of the first building, the spacing from the open
 * square and from each other, and the spread of wall material numbers. All tests read one shared
 * placement through placement(), and in_danger classifies a building by the zone at the centre of
 * its footprint.
 */
#include "scene/buildings.h"

#include "scene/zone.h"

#include <gtest/gtest.h>

#include <array>

namespace ilvo {
namespace {

// The function-local static runs place_buildings on the first call only, so every later call and
// every test in this program reads that same result.
const BuildingPlacement& placement() {
    static const BuildingPlacement p = place_buildings();
    return p;
}

// Takes the midpoint on both axes; for the first building's box this is about (459.77, 660.26).
bool in_danger(const Building& b) {
    return zone_at(b.x0 + (b.x1 - b.x0) * 0.5f, b.z0 + (b.z1 - b.z0) * 0.5f).kind == ZoneKind::danger;
}

TEST(PlaceBuildings, AllPlacedWithTheirStoreys) {
    const BuildingPlacement& p = placement();
    ASSERT_EQ(p.buildings.size(), 150u);
    EXPECT_EQ(p.tries, 241) << "the last one on the 241st try";
    int danger = 0;
    // Indexed directly by storey count, so slot 0 stays unused; the two ASSERTs bound the index
    // before it is used.
    std::array<int, 5> storeys{};
    for (const Building& b : p.buildings) {
        danger += in_danger(b) ? 1 : 0;
        ASSERT_GE(b.storeys, 1);
        ASSERT_LE(b.storeys, 4);
        ++storeys[static_cast<std::size_t>(b.storeys)];
        // Danger-zone buildings have 1 to 3 storeys, the others 2 to 4.
        EXPECT_EQ(b.storeys >= 2 || in_danger(b), true) << b.id;
        EXPECT_EQ(b.storeys <= 3 || !in_danger(b), true) << b.id;
        EXPECT_GE(b.decay, 0.45f);
        EXPECT_LT(b.decay, 0.95f);
    }
    // 30 + 40 + 41 + 39 make the 150 buildings, and 68 of them lie in danger.
    EXPECT_EQ(danger, 68);
    EXPECT_EQ(storeys[1], 30);
    EXPECT_EQ(storeys[2], 40);
    EXPECT_EQ(storeys[3], 41);
    EXPECT_EQ(storeys[4], 39);
}

TEST(PlaceBuildings, FirstBuilding) {
    // The first try (about 376.4, 101.0) falls in the square around the city.
    const Building& b = placement().buildings.front();
    EXPECT_EQ(b.id, 1u);
    EXPECT_NEAR(b.x0, 453.947, 1e-3);
    EXPECT_NEAR(b.z0, 654.725, 1e-3);
    EXPECT_NEAR(b.x1, 465.584, 1e-3);
    EXPECT_NEAR(b.z1, 665.791, 1e-3);
    EXPECT_TRUE(in_danger(b));
    EXPECT_EQ(b.storeys, 1);
    EXPECT_NEAR(b.decay, 0.65637, 1e-5);
    EXPECT_EQ(wall_material_number(b), 0);
    EXPECT_EQ(building_height(b), 4.0f);
}

TEST(PlaceBuildings, KeepClearOfTheCityAndOfEachOther) {
    const std::vector<Building>& buildings = placement().buildings;
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        const Building& a = buildings[i];
        EXPECT_EQ(a.id, i + 1);
        // Fails when the box overlaps the square from -395 to 395 on both axes; the comparisons
        // are strict, so a box that only touches its edge passes.
        EXPECT_FALSE(a.x0 < 395.0f && a.x1 > -395.0f && a.z0 < 395.0f && a.z1 > -395.0f) << a.id;
        EXPECT_GE(a.x0, -760.0f);
        EXPECT_LE(a.x1, 760.0f);
        EXPECT_GE(a.z0, -760.0f);
        EXPECT_LE(a.z1, 760.0f);
        for (std::size_t j = 0; j < i; ++j) {
            const Building& b = buildings[j];
            // Too close means within 7 units of the other box on both x and z; only earlier
            // buildings are compared, so each pair is checked once.
            const bool close_on_both =
                a.x0 < b.x1 + 7.0f && a.x1 > b.x0 - 7.0f && a.z0 < b.z1 + 7.0f && a.z1 > b.z0 - 7.0f;
            EXPECT_FALSE(close_on_both) << a.id << " and " << b.id;
        }
    }
}

TEST(WallMaterialNumber, OneOfTheFour) {
    std::array<int, 4> used{};
    for (const Building& b : placement().buildings) {
        const int number = wall_material_number(b);
        ASSERT_GE(number, 0);
        ASSERT_LE(number, 3);
        ++used[static_cast<std::size_t>(number)];
    }
    // Each of the four numbers must occur at least once among the 150 buildings.
    for (const int count : used) EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace ilvo
