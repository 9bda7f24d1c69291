#pragma once
// Messages the server builds from the state of its world: a ground item as
// the clients that see it learn of it, and a kiln's panel.

#include "protocol/message.h"

#include <cstdint>
#include <optional>

namespace ilvo {

struct World;
struct WorldItem;

// The WorldItemAdded message of the ground item.
Message encode_world_item(std::uint32_t id, const WorldItem& item);

// The WorldItemAdded message of the ground item, or none when no item on the
// ground has that id.
std::optional<Message> encode_world_item(const World& world, std::uint32_t id);

// The MachineStatus message of the kiln (both stores, the batch in progress
// and the status line), or none when the id is no kiln.
std::optional<Message> encode_machine_status(const World& world, std::uint32_t piece_id);

}  // namespace ilvo
