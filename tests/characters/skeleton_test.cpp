/*
 * Exercises build_character on small glTF documents made with GltfBuilder. Each test lays out
 * nodes, a scene and a skin, then checks the resulting skeleton: parents and a parents-first joint
 * order, rest transforms, root parent matrices that carry non-joint ancestors, node_to_joint,
 * inverse binds, and the foot links and descendants found by name. A document without a skin, or
 * with a joint index past the nodes, must fail.
 */
#include "characters/skeleton.h"

#include "gltf_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void expect_near(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Skeleton, DocumentWithoutSkinFails) {
    test::GltfBuilder doc;
    doc.scene({doc.node("Root")});
    EXPECT_FALSE(build_character(doc.model).ok());
}

// Node 0 is Root, node 1 the scaled Armature above it, and node 2 pelvis. Armature is not a joint,
// so its 0.01 scale lands in Root's parent matrix and node_to_joint gives it -1. pelvis has a
// joint parent and keeps the identity.
TEST(Skeleton, ArmatureScaleBecomesTheRootParentMatrix) {
    test::GltfBuilder doc;
    const int root = doc.node("Root", {0, 0, 0}, {}, {}, {2});
    const int armature = doc.node("Armature", {}, {}, {0.01, 0.01, 0.01}, {root});
    doc.node("pelvis", {0, 95, 0});
    doc.scene({armature});
    doc.skin({root, 2});
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    const Skeleton& s = built->skeleton;
    EXPECT_THAT(s.parents, ElementsAre(-1, 0));
    EXPECT_FLOAT_EQ(s.root_parent_matrices[0][0], 0.01f);
    EXPECT_FLOAT_EQ(s.root_parent_matrices[0][5], 0.01f);
    EXPECT_EQ(s.root_parent_matrices[1], IDENTITY_MAT4);
    EXPECT_THAT(built->node_to_joint, ElementsAre(0, -1, 1));
}

TEST(Skeleton, PlainNodeBetweenJointsIsSkipped) {
    test::GltfBuilder doc;
    const int upper = doc.node("upper", {}, {}, {}, {1});
    // plain is not a joint, so lower's parent becomes upper. lower keeps its own rest translation
    // (0, 1, 0), with nothing from plain's (0, 5, 0) added.
    doc.node("plain", {0, 5, 0}, {}, {}, {2});
    doc.node("lower", {0, 1, 0});
    doc.scene({upper});
    doc.skin({upper, 2});
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    EXPECT_THAT(built->skeleton.parents, ElementsAre(-1, 0));
    EXPECT_EQ(built->skeleton.root_parent_matrices[1], IDENTITY_MAT4);
    expect_near(built->skeleton.rest_translations[1], {0, 1, 0});
}

TEST(Skeleton, DepthOrderPutsParentsFirstAndKeepsSkinOrderWithinADepth) {
    test::GltfBuilder doc;
    // Skin order: child, second root, grandchild, first root.
    const int a = doc.node("a", {}, {}, {}, {1});
    doc.node("a1", {}, {}, {}, {2});
    doc.node("a2");
    const int b = doc.node("b");
    doc.scene({a, b});
    // The joints are a1 (0), b (1), a2 (2) and a (3). a1 sits under a, giving parent 3, and a2
    // under a1, giving 0. Depth 0 keeps skin order (1, 3), then comes a1 (0), then a2 (2).
    doc.skin({1, b, 2, a});
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    EXPECT_THAT(built->skeleton.parents, ElementsAre(3, -1, 0, -1));
    EXPECT_THAT(built->skeleton.order, ElementsAre(1, 3, 0, 2));
}

TEST(Skeleton, NodeMatrixIsDecomposed) {
    test::GltfBuilder doc;
    const int joint = doc.node("j");
    // Turned a quarter about +Y, scaled by 2, moved to (1, 2, 3).
    doc.model.nodes[0].matrix = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1};
    doc.scene({joint});
    doc.skin({joint});
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    const Skeleton& s = built->skeleton;
    expect_near(s.rest_translations[0], {1, 2, 3});
    expect_near(s.rest_scales[0], {2, 2, 2});
    EXPECT_NEAR(s.rest_rotations[0].y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(s.rest_rotations[0].w, std::sqrt(0.5f), 1e-5f);
}

struct FootCase {
    const char* name;
    std::vector<std::string> joints;  // chain: each joint the child of the one before
    std::size_t links;
    std::vector<std::uint32_t> descendants;
};

class FootLinks : public ::testing::TestWithParam<FootCase> {};

TEST_P(FootLinks, FollowTheExactNames) {
    const FootCase& c = GetParam();
    test::GltfBuilder doc;
    std::vector<int> joints;
    std::vector<std::vector<float>> positions;
    for (std::size_t i = 0; i < c.joints.size(); ++i) {
        const int next = static_cast<int>(i) + 1;
        // Each joint sits 0.4 m below its parent, so joint i is bound at y = -0.4 (i + 1).
        joints.push_back(doc.node(c.joints[i], {0, -0.4, 0}, {}, {},
                                  i + 1 < c.joints.size() ? std::vector<int>{next} : std::vector<int>{}));
        positions.push_back({0.0f, -0.4f * static_cast<float>(i + 1), 0.0f});
    }
    doc.scene({0});
    doc.skin(joints, doc.translation_binds(positions));
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    const Skeleton& s = built->skeleton;
    // A link needs exactly foot_l under calf_l. A foot under shin_l, or one named Foot_l, gives no
    // link and no descendants.
    ASSERT_EQ(s.foot_links.size(), c.links);
    if (c.links == 1) {
        // The offset is foot 2 at y = -1.2 minus calf 1 at -0.8, which is -0.4.
        EXPECT_EQ(s.foot_links[0].foot, 2u);
        EXPECT_EQ(s.foot_links[0].calf, 1u);
        // The foot's bind position in the calf's frame: 0.4 m below it.
        expect_near(s.foot_links[0].offset, {0, -0.4f, 0});
    }
    EXPECT_EQ(s.foot_descendants, c.descendants);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FootLinks,
    ::testing::Values(FootCase{"FootAndCalfLink", {"thigh_l", "calf_l", "foot_l", "ball_l", "toe_tip_l"}, 1, {3, 4}},
                      FootCase{"FootWithoutCalf", {"thigh_l", "shin_l", "foot_l", "ball_l"}, 0, {}},
                      FootCase{"NameDiffersInCase", {"thigh_l", "calf_l", "Foot_l", "ball_l"}, 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST(Skeleton, MissingInverseBindsAreIdentitiesAndAShortListIsPadded) {
    test::GltfBuilder doc;
    const int a = doc.node("a", {}, {}, {}, {1});
    doc.node("b", {0, 1, 0});
    doc.scene({a});
    // One bind matrix covers two joints: the first gets -3 in element 13, and the second is padded
    // with the identity.
    doc.skin({a, 1}, doc.translation_binds({{0, 3, 0}}));
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    EXPECT_FLOAT_EQ(built->skeleton.inverse_bind_matrices[0][13], -3.0f);
    EXPECT_EQ(built->skeleton.inverse_bind_matrices[1], IDENTITY_MAT4);
}

TEST(Skeleton, JointThatIsNoNodeFails) {
    test::GltfBuilder doc;
    doc.scene({doc.node("a")});
    // Joint index 7 points past the document's only node.
    doc.skin({0, 7});
    EXPECT_FALSE(build_character(doc.model).ok());
}

TEST(Skeleton, WithoutSceneEveryJointIsARootWithIdentityParentMatrix) {
    test::GltfBuilder doc;
    doc.node("a", {}, {}, {2, 2, 2}, {1});
    doc.node("b");
    doc.skin({0, 1});
    const Result<SkeletonBuild> built = build_character(doc.model);
    ASSERT_TRUE(built.ok());
    // Without a scene, both joints become roots, a's scale 2 never reaches b, and no foot links
    // are found.
    EXPECT_THAT(built->skeleton.parents, ElementsAre(-1, -1));
    EXPECT_EQ(built->skeleton.root_parent_matrices[1], IDENTITY_MAT4);
    EXPECT_THAT(built->skeleton.foot_links, IsEmpty());
}

}  // namespace
}  // namespace ilvo
