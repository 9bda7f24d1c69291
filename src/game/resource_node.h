#pragma once
// Gatherable nodes, one per node spot of the scene, numbered by the spots'
// order. Amounts regrow one item per minute, also over the time the server
// was down: each saved amount carries the time it was written.

#include "db/resource_nodes.h"
#include "scene/layout.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace ilvo {

struct World;

struct ResourceNode {
    float amount = 0.0f;  // gathering takes 1.0 per success
    float capacity = 0.0f;
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float size = 0.0f;  // the spot's size factor
    NodeKind kind = NodeKind::debris_heap;
    std::uint8_t danger = 0;  // non-zero in the danger zone

    bool operator==(const ResourceNode&) const = default;
};

// 12 for deposits and trees; a debris heap holds more the bigger it is.
float node_capacity(const NodeSpot& spot);

// Full nodes where nothing is stored; stored amounts grown by one item per
// 60 s since they were written, up to capacity. Rows of unknown ids are ignored.
std::vector<ResourceNode> restore_node_amounts(std::span<const NodeSpot> spots,
                                               const std::map<std::uint32_t, StoredNodeAmount>& stored,
                                               std::int64_t now);

// Writes every amount; a failure is printed and the next save writes them all again.
void save_node_amounts(World& world, std::int64_t now);

}  // namespace ilvo
