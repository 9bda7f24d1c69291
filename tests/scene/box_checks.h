#pragma once
// Boxes written as six numbers, and a check of one box against another
// within a tolerance, for the tests of placed models and meshes.

#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvo::test {

constexpr Aabb box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z) {
    return Aabb{{min_x, min_y, min_z}, {max_x, max_y, max_z}};
}

inline void expect_box(const Aabb& actual, const Aabb& expected, const std::string& name) {
    constexpr float tolerance = 1e-5f;
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << name;
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << name;
    EXPECT_NEAR(actual.min.z, expected.min.z, tolerance) << name;
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << name;
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << name;
    EXPECT_NEAR(actual.max.z, expected.max.z, tolerance) << name;
}

}  // namespace ilvo::test
