/*
 * Takes a client's movement batches off the unreliable channel. For each batch that decodes, its
 * acknowledgement is applied first and then its new commands. Both steps change only the slot:
 * last_acked_tick, last_queued_seq and the input queue.
 */
#include "server/movement/input_intake.h"

#include <limits>
#include <optional>
#include <vector>

#include "net/net_settings.h"
#include "policy/input_acceptance.h"
#include "protocol/input_batch.h"

namespace ilvo {
namespace {

// The connection layer lets the largest batch a client can write through,
// so that a batch of more commands than are read is cut, never refused.
static_assert(INPUT_BATCH_HEADER_BYTES + std::numeric_limits<std::uint8_t>::max() * INPUT_COMMAND_BYTES <=
              MAX_CLIENT_MESSAGE);

void take_acknowledgement(PlayerSlot& slot, std::uint32_t acked, std::uint32_t tick_count) {
    // For example, with tick_count 103, an acked tick of 105 is ignored, and so is the no-snapshot
    // marker.
    if (acked == NO_ACKED_TICK || acked > tick_count) return;
    // Only a newer acknowledgement replaces the one held: with 100 held, 99 and 100 are both
    // ignored.
    if (slot.last_acked_tick && acked <= *slot.last_acked_tick) return;
    slot.last_acked_tick = acked;
}

void queue_new_commands(PlayerSlot& slot, const InputBatch& batch) {
    const std::vector<InputQueueEntry> accepted =
        accept_new_inputs(batch.newest_sequence, batch.commands, 0, static_cast<std::uint32_t>(batch.commands.size()),
                          slot.last_queued_seq, batch.newest_sequence);
    if (accepted.empty()) return;
    // The newest accepted sequence is kept and given to the next batch's acceptance, so commands
    // repeated in later batches are not queued again.
    slot.last_queued_seq = accepted.back().sequence;
    slot.input_queue.insert(slot.input_queue.end(), accepted.begin(), accepted.end());
    while (slot.input_queue.size() > INPUT_QUEUE_LIMIT) slot.input_queue.pop_front();
}

}  // namespace

void take_input_batch(PlayerSlot& slot, Bytes message, std::uint32_t tick_count) {
    const std::optional<InputBatch> batch = decode_client_input(message);
    if (!batch) return;
    // The acknowledgement is cut to 32 bits to compare with tick counts.
    take_acknowledgement(slot, static_cast<std::uint32_t>(batch->acked_tick), tick_count);
    queue_new_commands(slot, *batch);
}

void take_input_batches(ServerConnections& connections, ClientId client, PlayerSlot& slot, std::uint32_t tick_count) {
    // Drains every message waiting for this client; a malformed one is skipped, and the loop goes
    // on.
    while (const std::optional<Message> message = connections.receive(client, NetChannel::Unreliable)) {
        take_input_batch(slot, *message, tick_count);
    }
}

}  // namespace ilvo
