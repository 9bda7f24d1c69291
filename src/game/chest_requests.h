#pragma once
// Chests: only the owner opens one, from within reach, and moves stacks
// between it and the inventory. Every change is written, with the player's
// inventory, before it stands, since nothing writes chests again later.

#include "common/result.h"
#include "game/actor.h"
#include "items/item_stack.h"
#include "protocol/client_messages.h"

#include <cstdint>

namespace ilvo {

struct World;

// The new inventory and the notice.
using ChestTransferOutcome = PlayerChange;

// The chest's store inside the world, valid until the chests change.
Result<const ItemSlots*> open_chest(const World& world, const Actor& actor, std::uint32_t piece_id);

// Moves one stack out of the chest when the request's area is the store,
// else into it. On success the chest's new store and the player's inventory
// are written and the store stands in the world; a failed write refuses the
// transfer with "Erro ao salvar: {}" and changes nothing.
Result<ChestTransferOutcome> chest_transfer_request(World& world, const Actor& actor, const ContainerTransfer& request);

}  // namespace ilvo
