// Node capacities and the amounts a node starts the run with.

#include "game/resource_node.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace ilvo {
namespace {

// Builds a spot at one fixed position with the last field 0, so the capacity cases differ only in
// kind, radius and size.
NodeSpot spot(NodeKind kind, float radius = 1.0f, float size = 1.0f) {
    return NodeSpot{10.0f, -20.0f, radius, size, kind, 0};
}

// For debris heaps, the products radius × size of 2, 1.65, 1.625 and 1.6 go with the unrounded
// amounts 14, 12.6, 12.5 and 12.4 in the case names. Every other kind expects 12 whatever its
// radius and size.
TEST(ResourceNodes, Capacity) {
    const struct {
        const char* name;
        NodeSpot spot;
        float capacity;
    } cases[] = {
        {"debris heap radius 2, size 1", spot(NodeKind::debris_heap, 2.0f, 1.0f), 14.0f},
        {"debris heap 12.6 rounds up", spot(NodeKind::debris_heap, 1.1f, 1.5f), 13.0f},
        {"debris heap 12.5 rounds away from zero", spot(NodeKind::debris_heap, 1.625f, 1.0f), 13.0f},
        {"debris heap 12.4 rounds down", spot(NodeKind::debris_heap, 1.6f, 1.0f), 12.0f},
        {"clay deposit", spot(NodeKind::clay_deposit, 5.0f, 3.0f), 12.0f},
        {"stone deposit", spot(NodeKind::stone_deposit, 0.1f, 0.1f), 12.0f},
        {"tree", spot(NodeKind::tree), 12.0f},
    };
    // Exact float equality holds because every expected capacity is a whole number after rounding.
    // The streamed name tells which case failed.
    for (const auto& c : cases) EXPECT_EQ(node_capacity(c.spot), c.capacity) << c.name;
}

// A clay deposit (capacity 12) stored 3.5 items at `written`. After 120 s it holds 5.5 and after
// 30 s it holds 4.0, so part of a minute counts in proportion. A day caps it at 12. A write at now
// or later adds nothing. The int64 extremes show the elapsed time does not wrap: the earliest time
// fills the node and the latest leaves it as stored.
TEST(ResourceNodes, StoredAmountsRegrowOneItemPerMinuteUpToCapacity) {
    constexpr std::int64_t now = 1'000'000;
    const struct {
        const char* name;
        std::int64_t written;
        float amount;
    } cases[] = {
        {"two minutes ago", now - 120, 5.5f},
        {"a day ago", now - 86400, 12.0f},
        {"in the future", now + 500, 3.5f},
        {"just now", now, 3.5f},
        {"half a minute ago", now - 30, 4.0f},
        {"the earliest time a row can hold", std::numeric_limits<std::int64_t>::min(), 12.0f},
        {"the latest time a row can hold", std::numeric_limits<std::int64_t>::max(), 3.5f},
    };
    const std::vector<NodeSpot> spots = {spot(NodeKind::clay_deposit)};
    for (const auto& c : cases) {
        // The map is keyed by the spot's index in `spots`, here 0.
        const std::map<std::uint32_t, StoredNodeAmount> stored = {{0, StoredNodeAmount{3.5f, c.written}}};
        const std::vector<ResourceNode> nodes = restore_node_amounts(spots, stored, now);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].amount, c.amount) << c.name;
    }
}

// Spots 0 and 2 have no stored row, so they start full: 14 for the radius 2 debris heap and 12 for
// the stone deposit. Spot 1 takes its stored 2.0.
TEST(ResourceNodes, NodesFollowTheSpotsInOrder) {
    const std::vector<NodeSpot> spots = {
        NodeSpot{1.0f, 2.0f, 2.0f, 1.0f, NodeKind::debris_heap, 0},
        NodeSpot{3.0f, 4.0f, 1.5f, 2.0f, NodeKind::tree, 1},
        NodeSpot{5.0f, 6.0f, 3.0f, 1.0f, NodeKind::stone_deposit, 0},
    };
    // Row 1 is stored; row 7 names no spot and is ignored.
    const std::map<std::uint32_t, StoredNodeAmount> stored = {{1, StoredNodeAmount{2.0f, 0}},
                                                              {7, StoredNodeAmount{1.0f, 0}}};
    // With now equal to the stored write time 0, no time has passed and the stored amount is kept
    // without regrowth.
    const std::vector<ResourceNode> nodes = restore_node_amounts(spots, stored, 0);
    // Each node holds the amount and capacity, followed by the spot's fields copied in the spot's
    // order, including its last field.
    const std::vector<ResourceNode> expected = {
        ResourceNode{14.0f, 14.0f, 1.0f, 2.0f, 2.0f, 1.0f, NodeKind::debris_heap, 0},
        ResourceNode{2.0f, 12.0f, 3.0f, 4.0f, 1.5f, 2.0f, NodeKind::tree, 1},
        ResourceNode{12.0f, 12.0f, 5.0f, 6.0f, 3.0f, 1.0f, NodeKind::stone_deposit, 0},
    };
    EXPECT_EQ(nodes, expected);
}

}  // namespace
}  // namespace ilvo
