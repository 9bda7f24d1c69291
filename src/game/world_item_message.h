#pragma once
// A ground item as the server announces it to the clients that see it.

#include "protocol/message.h"

#include <cstdint>
#include <optional>

namespace ilvo {

struct World;

// The WorldItemAdded message of the ground item, or none when no item on the
// ground has that id.
std::optional<Message> encode_world_item(const World& world, std::uint32_t id);

}  // namespace ilvo
