#pragma once
// The kiln panel as the server sends it: both stores, the batch in progress
// and the status line.

#include "protocol/message.h"

#include <cstdint>
#include <optional>

namespace ilvo {

struct World;

// The MachineStatus message of the kiln, or none when the id is no kiln.
std::optional<Message> encode_machine_status(const World& world, std::uint32_t piece_id);

}  // namespace ilvo
