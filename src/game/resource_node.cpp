/*
 * Computes node capacities and rebuilds the node list at start-up from the stored amounts plus the
 * time elapsed since they were written. It also writes every node's amount back together with the
 * save time. Node ids are the spots' indexes in both directions, so the spot order must stay the
 * same between runs.
 */
#include "game/resource_node.h"

#include "common/console.h"
#include "game/world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float DEPOSIT_CAPACITY = 12.0f;
constexpr float REGROWTH_SECONDS_PER_ITEM = 60.0f;

}  // namespace

float node_capacity(const NodeSpot& spot) {
    if (spot.kind != NodeKind::debris_heap) return DEPOSIT_CAPACITY;
    // A debris heap of radius 2 and size 1 holds round(2*1*4 + 6) = 14.
    return std::round(spot.radius * spot.size * 4.0f + 6.0f);
}

std::vector<ResourceNode> restore_node_amounts(std::span<const NodeSpot> spots,
                                               const std::map<std::uint32_t, StoredNodeAmount>& stored,
                                               std::int64_t now) {
    std::vector<ResourceNode> nodes;
    nodes.reserve(spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const NodeSpot& spot = spots[i];
        const float capacity = node_capacity(spot);
        float amount = capacity;
        // Rows whose id is past the last spot are never looked up.
        if (const auto row = stored.find(static_cast<std::uint32_t>(i)); row != stored.end()) {
            // Unsigned, so that a row from any time before now gives its exact
            // age rather than overflowing.
            const std::int64_t written = row->second.updated;
            // A row written at or after now counts as no time passed. For example, an amount of
            // 3.5 written 150 s ago gives 3.5 + 150/60 = 6, capped at capacity.
            const float elapsed =
                written < now
                    ? static_cast<float>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(written))
                    : 0.0f;
            amount = std::min(row->second.amount + elapsed / REGROWTH_SECONDS_PER_ITEM, capacity);
        }
        nodes.push_back(ResourceNode{amount, capacity, spot.x, spot.z, spot.radius, spot.size, spot.kind, spot.danger});
    }
    return nodes;
}

void save_node_amounts(World& world, std::int64_t now) {
    std::vector<NodeAmount> rows;
    rows.reserve(world.nodes.size());
    for (std::size_t i = 0; i < world.nodes.size(); ++i) {
        rows.push_back(NodeAmount{static_cast<std::uint32_t>(i), world.nodes[i].amount});
    }
    if (Status saved = save_resource_nodes(world.db, rows, now); !saved) {
        console_err(fmt::format("[db] save nodes: {}", saved.error()));
    }
}

}  // namespace ilvo
