/*
 * Checks which thing the look ray picks from the eye. The raw sphere and box distance helpers are
 * tested first. The rest go through a fixture that fills a client state and a scene layout, runs
 * update_targeting and reads the result back from the UI state. Each case puts a node, ground
 * item, plot piece or player just inside or just outside that kind's reach; ties between kinds
 * show which is preferred. The last case checks that nothing is targeted, and the preview is
 * cleared, before the game.
 */
#include "main/targeting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/client_fixture.h"
#include "../support/piece_fixture.h"

namespace ilvo {
namespace {

using namespace test;

// Rays default to minus z, so a target's distance is the eye's z minus the z of its near face.
constexpr Vec3 ALONG_MINUS_Z{0.0f, 0.0f, -1.0f};
constexpr std::uint16_t PLOT = 0;

// An empty variant means the ray picked nothing.
bool is_none(const LookTarget& target) { return std::holds_alternative<std::monostate>(target); }

TEST(RayTests, SphereAndBoxDistances) {
    const Vec3 eye{0.0f, 1.0f, 0.0f};
    // The fourth argument acts as a squared radius: 2.25 makes a 1.5 m sphere, so a centre 3.5 m
    // ahead is entered at t = 3.5 - 1.5 = 2.
    EXPECT_EQ(ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 1.0f, -3.5f}, 2.25f), 2.0f);
    // The smaller root comes back even when negative: a centre 3.5 m behind gives -3.5 - 1.5 = -5.
    EXPECT_EQ(ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 1.0f, 3.5f}, 2.25f), -5.0f) << "behind: the caller filters t";
    EXPECT_FALSE(ray_sphere(eye, ALONG_MINUS_Z, {2.0f, 1.0f, -3.5f}, 2.25f)) << "passes beside it";

    // The box spans z -6 to -4, so from z 0 it is entered 4 m ahead; the calls below show that
    // faces and edges touched exactly still count as hits.
    const Aabb box{{-1.0f, 0.0f, -6.0f}, {1.0f, 2.0f, -4.0f}};
    EXPECT_EQ(ray_box(eye, ALONG_MINUS_Z, box, 9.0f), 4.0f);
    EXPECT_FALSE(ray_box(eye, ALONG_MINUS_Z, box, 4.0f)) << "the entry must be nearer than the range";
    EXPECT_EQ(ray_box({0.0f, 1.0f, -5.0f}, ALONG_MINUS_Z, box, 9.0f), 0.0f) << "from inside";
    EXPECT_FALSE(ray_box(eye, Vec3{0.0f, 0.0f, 1.0f}, box, 9.0f)) << "looking away";
    EXPECT_FALSE(ray_box({3.0f, 1.0f, 0.0f}, ALONG_MINUS_Z, box, 9.0f)) << "beside it";
    EXPECT_EQ(ray_box({1.0f, 1.0f, 0.0f}, ALONG_MINUS_Z, box, 9.0f), 4.0f) << "along a side face";
    EXPECT_EQ(ray_box({-1.0f, 5.0f, -4.0f}, Vec3{0.0f, -1.0f, 0.0f}, box, 9.0f), 3.0f) << "straight down an edge";
    EXPECT_FALSE(ray_box({1.5f, 5.0f, -4.0f}, Vec3{0.0f, -1.0f, 0.0f}, box, 9.0f)) << "straight down beside it";
}

class Targeting : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        state().pieces = one_type_per_kind();
    }

    // Runs one targeting pass and returns what it left in ui; ui keeps its build mode and preview
    // between calls within one test.
    LookTarget target_from(const Vec3& eye, const Vec3& direction = ALONG_MINUS_Z) {
        update_targeting(ui, scene, state(), eye, direction);
        return ui.look_target;
    }

    void add_player(std::uint16_t slot, const Vec3& eye) {
        RemotePlayer& player = state().remote_players[slot];
        player.slot = slot;
        player.has_pose = true;
        player.pose = RemotePose{eye.x, eye.y, eye.z, 0.0f};
    }

    // A floor on plot 0 at x 0 to 2 and z az - 1 to az + 1 of the plot.
    void add_floor(std::uint32_t id, std::uint8_t az, std::uint8_t ax = 1) {
        state().plot_pieces[PLOT][id] = piece(id, FLOOR, ax, az, 0);
    }

    UiState ui;
    SceneLayout scene;
};

TEST_F(Targeting, NodesAreCandidatesWithinTheirRadiusAndAMarginAndHitAsSpheres) {
    // Radius 1: a candidate up to 3.0 m away; its sphere has radius 0.9.
    scene.node_spots = {NodeSpot{0.0f, -3.0f, 1.0f, 1.0f, NodeKind::stone_deposit, 0}};
    const float y = 0.4f;
    EXPECT_EQ(target_from({0.0f, y, 0.0f}), LookTarget(NodeTarget{NodeKind::stone_deposit, 0}));
    EXPECT_TRUE(is_none(target_from({0.0f, y, 0.01f}))) << "3.01 m away";
    EXPECT_EQ(target_from({0.89f, y, -1.0f}), LookTarget(NodeTarget{NodeKind::stone_deposit, 0}));
    EXPECT_TRUE(is_none(target_from({0.91f, y, -1.0f}))) << "0.91 m beside the centre misses a 0.9 m sphere";

    scene.node_spots = {NodeSpot{0.0f, -7.0f, 5.0f, 1.0f, NodeKind::tree, 0}};  // radius 3.75
    // A centre 7 m ahead with radius 3.75 gives 7 - 3.75 = 3.25; below, radius 12 seen from 18 m
    // gives exactly 6, showing a node must be strictly nearer than 6 m.
    EXPECT_EQ(target_from({0.0f, y, 0.0f}), LookTarget(NodeTarget{NodeKind::tree, 0})) << "t = 3.25";
    EXPECT_TRUE(is_none(target_from({0.0f, y, 0.5f}))) << "7.5 m away: filtered";
    scene.node_spots = {NodeSpot{0.0f, -18.0f, 16.0f, 1.0f, NodeKind::tree, 0}};  // radius 12
    EXPECT_EQ(target_from({0.0f, y, -0.5f}), LookTarget(NodeTarget{NodeKind::tree, 0})) << "t = 5.5";
    EXPECT_TRUE(is_none(target_from({0.0f, y, 0.0f}))) << "t = 6 is not nearer than 6 m";
}

TEST_F(Targeting, GroundItemsOnlyWithinTwoAndAHalfMetres) {
    state().ground_items[31] = GroundItem{1, 0, 50, 0.0f, 0.0f, -2.4f};
    EXPECT_EQ(target_from({0.0f, 0.2f, 0.0f}), LookTarget(GroundItemTarget{31}));
    state().ground_items[31].z = -2.6f;
    EXPECT_TRUE(is_none(target_from({0.0f, 0.2f, 0.0f}))) << "2.6 m away, however close the ray passes";
}

TEST_F(Targeting, PieceReachDependsOnBuildMode) {
    const PlotCorner corner = state().plot_origins[PLOT];
    const Vec3 eye{corner.x + 1.0f, 0.1f, corner.z + 20.0f};
    // With the eye at plot z 20 and the floor at 13 to 15, its near face is 5 m ahead; rows 11 and
    // 10 put it 8 and 9 m away, so build mode reaches past 8 m but not 9 m.
    add_floor(5, 14);  // its near face 5 m ahead
    EXPECT_TRUE(is_none(target_from(eye))) << "5 m outside build mode";
    ui.build_mode = true;
    EXPECT_EQ(target_from(eye), LookTarget(PieceTarget{PLOT, 5}));
    state().plot_pieces[PLOT].clear();
    add_floor(6, 11);
    EXPECT_EQ(target_from(eye), LookTarget(PieceTarget{PLOT, 6})) << "8 m";
    state().plot_pieces[PLOT].clear();
    add_floor(7, 10);
    EXPECT_TRUE(is_none(target_from(eye))) << "9 m is not nearer than the reach";

    // A piece of an unknown type is never hit.
    state().plot_pieces[PLOT].clear();
    add_floor(8, 14);
    state().plot_pieces[PLOT][8].type = UNKNOWN_TYPE;
    EXPECT_TRUE(is_none(target_from(eye)));
    // Nor is one on a plot whose centre lies more than 40 m away, however near the piece.
    state().plot_pieces[PLOT].clear();
    // Column 101 puts the floor straight ahead of the eye, so only the plot's own distance can
    // reject it.
    add_floor(9, 14, 101);
    EXPECT_TRUE(is_none(target_from({corner.x + 101.0f, 0.1f, corner.z + 20.0f})));
}

TEST_F(Targeting, PlayersWithinFourMetresBelowTheirEye) {
    // The sphere sits 0.6 m below the eye with squared radius 0.2025, i.e. 0.45 m: from z 0 it is
    // entered at 2.55, from z 1 at 3.55, and an eye-level ray 0.6 m up passes over it.
    add_player(9, {0.0f, 2.3f, -3.0f});  // sphere centred at y 1.7
    EXPECT_EQ(target_from({0.0f, 1.7f, 0.0f}), LookTarget(PlayerTarget{9}));
    EXPECT_TRUE(is_none(target_from({0.0f, 2.3f, 0.0f}))) << "aiming at its eye passes over the sphere";
    EXPECT_EQ(target_from({0.0f, 1.7f, 1.0f}), LookTarget(PlayerTarget{9})) << "t = 3.55";
    EXPECT_TRUE(is_none(target_from({0.0f, 1.7f, 1.5f}))) << "t = 4.05 is beyond 4 m";
}

TEST_F(Targeting, OnEqualDistancesTheEarlierKindWins) {
    // A ground item and a player sharing one sphere: the item is tested first.
    state().ground_items[31] = GroundItem{1, 0, 50, 0.0f, 1.0f, -2.0f};
    add_player(9, {0.0f, 1.8f, -2.0f});
    EXPECT_EQ(target_from({0.0f, 1.2f, 0.0f}), LookTarget(GroundItemTarget{31}));

    // A node and a floor both 2 m along the ray.
    state().ground_items.clear();
    state().remote_players.clear();
    const PlotCorner corner = state().plot_origins[PLOT];
    const Vec3 eye{corner.x + 1.0f, 0.1f, corner.z + 10.0f};
    add_floor(5, 7);  // its near face 2 m ahead
    // A 1.5 m sphere centred 3.5 m ahead is entered at exactly 2 m, tying the floor's near face at
    // plot z 8; the node wins that tie.
    scene.node_spots = {NodeSpot{eye.x, eye.z - 3.5f, 2.0f, 0.25f, NodeKind::debris_heap, 0}};  // r 1.5, y 0.1
    EXPECT_EQ(target_from(eye), LookTarget(NodeTarget{NodeKind::debris_heap, 0}));
    scene.node_spots[0].z -= 0.01f;
    EXPECT_EQ(target_from(eye), LookTarget(PieceTarget{PLOT, 5})) << "a strictly nearer piece wins";
}

TEST_F(Targeting, ANodeAndAPlayerAtTheSameDistance) {
    // The player's distance, then a node found at exactly that distance.
    const Vec3 eye{0.0f, 0.4f, 0.0f};
    const float player_t = *ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 0.4f, -2.0f}, 0.2025f);
    add_player(9, {0.0f, 1.0f, -2.0f});
    float node_z = -(player_t + 1.5f);
    // The node's z moves one float at a time, further when its hit is short and nearer when long,
    // until its distance equals the player's bit for bit; 64 steps bound the search and the assert
    // catches a miss.
    for (int step = 0; step < 64 && *ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 0.4f, node_z}, 2.25f) != player_t; ++step) {
        node_z = std::nextafter(node_z, *ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 0.4f, node_z}, 2.25f) < player_t
                                            ? -std::numeric_limits<float>::infinity()
                                            : std::numeric_limits<float>::infinity());
    }
    ASSERT_EQ(*ray_sphere(eye, ALONG_MINUS_Z, {0.0f, 0.4f, node_z}, 2.25f), player_t);
    scene.node_spots = {NodeSpot{0.0f, node_z, 2.0f, 1.0f, NodeKind::clay_deposit, 0}};
    // On this exact tie the node, not the player, is the target.
    EXPECT_EQ(target_from(eye), LookTarget(NodeTarget{NodeKind::clay_deposit, 0}));
}

TEST_F(Targeting, NothingBeforeTheGame) {
    state().ground_items[31] = GroundItem{1, 0, 50, 0.0f, 0.0f, -2.0f};
    ui.build_mode = true;
    state().plot_owners[PLOT] = OWN_SLOT;
    // Each of these would give a target or a preview in game; while logging in, the pass must
    // clear both.
    state().phase = SessionPhase::LoggingIn;
    ui.look_target = GroundItemTarget{1};
    ui.build_preview.state = PreviewState::valid;
    EXPECT_TRUE(is_none(target_from({0.0f, 0.2f, 0.0f})));
    // The whole preview goes back to its default, not only its state.
    EXPECT_EQ(ui.build_preview, BuildPreview{});
    state().phase = SessionPhase::InGame;
    EXPECT_EQ(target_from({0.0f, 0.2f, 0.0f}), LookTarget(GroundItemTarget{31}));
    EXPECT_NE(ui.build_preview.state, PreviewState::none);
}

}  // namespace
}  // namespace ilvo
