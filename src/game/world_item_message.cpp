/*
 * Looks up a ground item by id and encodes it as a tagged WorldItemAdded message carrying its
 * item, quantity, quality and position; an unknown id gives no message.
 */
#include "game/world_item_message.h"

#include "game/world.h"
#include "protocol/fields.h"
#include "protocol/server_messages.h"

namespace ilvo {

std::optional<Message> encode_world_item(const World& world, std::uint32_t id) {
    const auto found = world.ground_items.find(id);
    if (found == world.ground_items.end()) return std::nullopt;
    const WorldItem& item = found->second;
    // The uses left of a tool do not travel.
    return encode_tagged(WorldItemAdded{id, item.item, item.qty, item.quality, item.position.x, item.position.y,
                                        item.position.z});
}

}  // namespace ilvo
