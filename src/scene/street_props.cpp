/*
 * Places street furniture on a grid whose street lines lie every 50 m from -375 to 375: lamps
 * beside the crossings, randomly chosen props on street cells, and dead trees in the outskirts.
 * Every function takes the shared Lcg and consumes a set pattern of draws per item, so the order
 * of the calls, and of the draws inside them, decides the whole layout. Props and trees are passed
 * to place_model. Trees also return node spots, which later tree placements are tested against.
 */
#include "scene/street_props.h"

#include "common/numeric.h"
#include "scene/clearance.h"
#include "scene/instancing.h"
#include "scene/zone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace ilvo {
namespace {

constexpr int LAMP_CROSSINGS = 15;  // every second crossing of 0..14 on each axis
constexpr int STREET_PROPS = 160;
constexpr std::size_t MAX_TREES = 70;
constexpr int MAX_TREE_ATTEMPTS = 5000;
constexpr float TREE_CLEARANCE = 5.2f;
constexpr float TREE_MOUND_CLEARANCE = 4.0f;
constexpr float TREE_SPOT_RADIUS = 2.2f;
constexpr float TREE_SPOT_SIZE = 0.7f;

// A street prop type, taken when the type draw falls below `below`.
struct StreetProp {
    float below = 0.0f;
    std::string_view model;
    float pitch = 0.0f;
    float height = 0.0f;
    bool colliders = false;
};

constexpr std::string_view CAR = "covered_car";

// Thresholds are cumulative, so each type's chance is the gap to the previous bound: cars 7%, the
// first barrier 10%, trash cans 8%, and manhole covers everything from 0.90 up. The infinite last
// bound means any finite draw finds a type.
constexpr std::array<StreetProp, 12> STREET_PROP_TYPES{{
    {0.07f, CAR, 0.0f, 0.0f, true},
    {0.17f, "concrete_road_barrier", 0.0f, 0.0f, true},
    {0.22f, "concrete_road_barrier_02", 0.0f, 0.0f, true},
    {0.30f, "metal_trash_can", 0.0f, 0.0f, true},
    {0.36f, "barrel_stove", 0.0f, 0.0f, true},
    {0.40f, "utility_box_02", 0.0f, 0.0f, true},
    {0.44f, "fire_hydrant", 0.0f, 0.0f, true},
    {0.58f, "trashbag", 0.0f, 0.0f, false},
    {0.70f, "cardboard_box_01", 0.0f, 0.0f, false},
    {0.82f, "old_tyre", 90.0f, 0.0f, false},  // lying flat
    {0.90f, "cement_bag", 0.0f, 0.0f, false},
    {std::numeric_limits<float>::infinity(), "water_manhole_cover", 0.0f, -0.035f, false},
}};

const StreetProp& street_prop_type(float r) {
    return *std::find_if(STREET_PROP_TYPES.begin(), STREET_PROP_TYPES.end(),
                         [r](const StreetProp& type) { return r < type.below; });
}

// A car lies along its street: across the middle of a cell's width it is on a
// street running along X, within 6 m of a cell edge on one running along Z.
float car_yaw(float x) {
    // Gives the position within the 50 m period measured from the line at -375. For example, x =
    // -350 gives 25, mid-cell, so the yaw is 90; x = -373 gives 2, beside a line, so the yaw is 0.
    const float across = std::fmod(x + 375.0f, 50.0f);
    return across >= 6.0f && across <= 44.0f ? 90.0f : 0.0f;
}

struct Spot {
    float x = 0.0f;
    float z = 0.0f;
};

Spot street_spot(Lcg& stream) {
    while (true) {
        const float r1 = stream.next_f32();
        const float r2 = stream.next_f32();
        const float r3 = stream.next_f32();
        const float r4 = stream.next_f32();
        // Picks one of 16 lines; the min keeps a product of exactly 16 on column 15.
        const int column = std::min(saturating_cast<int>(r1 * 16.0f), 15);
        const float along = r2 * 742.0f + (-371.0f);
        // The line sits at -375 + 50 * column, jittered up to 3.5 m either side, while the along
        // coordinate runs from -371 to 371.
        const float line = (static_cast<float>(column) * 50.0f + (-375.0f)) + (r3 * 7.0f + (-3.5f));
        // r4 decides whether the line runs along Z (fixed x) or along X (fixed z).
        const Spot spot = r4 < 0.5f ? Spot{line, along} : Spot{along, line};
        // A rejected spot retries with four fresh draws, so the number of draws a prop takes
        // varies.
        if (zone_at(spot.x, spot.z).kind == ZoneKind::street) return spot;
    }
}

bool tree_fits(const Scene& scene, const std::vector<NodeSpot>& trees, float x, float z) {
    // Trees go only where |x| or |z| reaches 380.2, outside the square that holds the city.
    if (!(std::fabs(x) >= 380.2f || std::fabs(z) >= 380.2f)) return false;  // the city and its edge
    if (near_a_footprint(scene.footprints, x, z, TREE_CLEARANCE)) return false;
    if (!clear_of_spots(trees, x, z, TREE_CLEARANCE) || !clear_of_spots(scene.node_spots, x, z, TREE_CLEARANCE)) {
        return false;
    }
    return std::none_of(scene.mounds.begin(), scene.mounds.end(), [x, z](const Mound& m) {
        // A mound blocks the tree when the tree is within the mound's radius plus 4 m.
        return m.radius + TREE_MOUND_CLEARANCE > plane_distance(x, z, m.x, m.z);
    });
}

}  // namespace

void place_street_lamps(Scene& scene, Lcg& stream) {
    // i and j step through 0, 2, ..., 14, giving eight crossings per axis and 64 lamps, each 3.6 m
    // off its crossing on both axes.
    for (int i = 0; i < LAMP_CROSSINGS; i += 2) {
        for (int j = 0; j < LAMP_CROSSINGS; j += 2) {
            const float x = (static_cast<float>(i) * 50.0f + (-375.0f)) + 3.6f;
            const float z = (static_cast<float>(j) * 50.0f + (-375.0f)) + 3.6f;
            float pitch = 0.0f;
            // One lamp in five leans. Only those take the extra draw, which gives a pitch between
            // -9 and 9 degrees.
            if (stream.next_f32() < 0.2f) {
                const float lean = stream.next_f32();
                pitch = lean * 18.0f - 9.0f;
            }
            const float yaw = stream.next_f32() * 360.0f;
            place_model(scene, "street_lamp_01", {x, 0.0f, z}, yaw, pitch, true);
        }
    }
}

void place_street_props(Scene& scene, Lcg& stream) {
    for (int n = 0; n < STREET_PROPS; ++n) {
        const Spot spot = street_spot(stream);
        // r5 is drawn for every prop, including cars whose yaw ignores it, so each prop takes the
        // same number of draws after its spot.
        const float r5 = stream.next_f32();
        const float r6 = stream.next_f32();
        const StreetProp& type = street_prop_type(r6);
        const float yaw = type.model == CAR ? car_yaw(spot.x) : r5 * 360.0f;
        place_model(scene, type.model, {spot.x, type.height, spot.z}, yaw, type.pitch, type.colliders);
    }
}

std::vector<NodeSpot> place_dead_trees(Scene& scene, Lcg& stream) {
    std::vector<NodeSpot> trees;
    // Stops at 70 trees or 5000 attempts, whichever comes first. Each attempt takes two draws, and
    // a successful one takes a third for the yaw.
    for (int attempt = 0; trees.size() < MAX_TREES && attempt < MAX_TREE_ATTEMPTS; ++attempt) {
        const float r1 = stream.next_f32();
        const float r2 = stream.next_f32();
        // Candidates cover -763 to 763 on each axis, and tree_fits rejects those in the inner
        // city.
        const float x = r1 * 1526.0f + (-763.0f);
        const float z = r2 * 1526.0f + (-763.0f);
        if (!tree_fits(scene, trees, x, z)) continue;
        const float yaw = stream.next_f32() * 360.0f;
        place_model(scene, "dead_tree_trunk_02", {x, 0.0f, z}, yaw, 0.0f, true);
        // Recording the tree here makes later candidates keep 5.2 m away from it.
        trees.push_back(NodeSpot{x, z, TREE_SPOT_RADIUS, TREE_SPOT_SIZE, NodeKind::tree, danger_flag(x, z)});
    }
    return trees;
}

}  // namespace ilvo
