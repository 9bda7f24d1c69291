#pragma once
// Using a kiln through its panel: the owner, or a guest the owner allowed,
// standing near a kiln on a loaded plot; and moving stacks between the
// player's inventory and the kiln's stores.

#include "common/result.h"
#include "game/actor.h"
#include "protocol/client_messages.h"

#include <cstdint>

namespace ilvo {

struct World;

// A kiln is used from closer than other pieces: 4 m across, and within 2 m
// of its storey's height (storeys are 3 m).
constexpr float MACHINE_REACH = 4.0f;
constexpr float MACHINE_REACH_VERTICAL = 2.0f;

// The owner, or a guest the owner allowed, standing within reach of a kiln
// on a loaded plot.
Status check_machine_access(const World& world, const Actor& actor, std::uint32_t piece_id);

// The new inventory and the notice.
using TransferOutcome = PlayerChange;

// Checks access, then moves the stack the request names; an area the kiln
// does not have is refused with "Pedido inválido". The kiln's new state is
// written with the player's inventory and only then stands in memory; a
// failed write refuses with "Erro ao salvar: {}" and changes nothing.
Result<TransferOutcome> machine_transfer_request(World& world, const Actor& actor, const ContainerTransfer& request);

}  // namespace ilvo
