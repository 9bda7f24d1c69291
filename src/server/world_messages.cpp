/*
 * Turns world state into messages for clients: a ground item, either given or looked up by id, and
 * a kiln's stores, job and status line. The lookups yield no message when the id is absent.
 */
#include "server/world_messages.h"

#include "game/world.h"
#include "protocol/fields.h"
#include "protocol/server_messages.h"

namespace ilvo {

Message encode_world_item(std::uint32_t id, const WorldItem& item) {
    // The uses left of a tool do not travel.
    return encode_tagged(
        WorldItemAdded{id, item.item, item.qty, item.quality, item.position.x, item.position.y, item.position.z});
}

// A found item goes through the overload above, so both paths send the same fields.
std::optional<Message> encode_world_item(const World& world, std::uint32_t id) {
    const auto found = world.ground_items.find(id);
    if (found == world.ground_items.end()) return std::nullopt;
    return encode_world_item(id, found->second);
}

std::optional<Message> encode_machine_status(const World& world, std::uint32_t piece_id) {
    const auto machine = world.production.machines.find(piece_id);
    if (machine == world.production.machines.end()) return std::nullopt;
    const MachineState& state = machine->second;
    // Stays empty for an idle machine; only a present job is turned into a status, through the
    // recipe table.
    std::optional<MachineJobStatus> job;
    if (state.job) {
        job = machine_job_status(world.production.recipes, state.job->recipe, state.job->remaining, state.job->qty,
                                 state.job->quality);
    }
    return encode_tagged(MachineStatus{piece_id, state.input, state.output, job, state.status});
}

}  // namespace ilvo
