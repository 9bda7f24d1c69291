/*
 * Runs the tick's movement step over every occupied slot, in slot order. A bot moves by its wander
 * step. A human spends its movement credit on commands from its input queue, each one applied
 * through step_movement and recorded as the last command and last applied sequence.
 */
#include "server/movement/move_bodies.h"

#include <algorithm>

namespace ilvo {
namespace {

void move_bot(PlayerSlot& slot, const CollisionWorld& world) {
    auto [wander, command] = npc_wander_step(*slot.wander, slot.pose);
    slot.wander = wander;
    slot.last_command = command;
    slot.pose = step_movement(slot.pose, command, world);
}

void move_human(PlayerSlot& slot, const CollisionWorld& world) {
    // Each tick adds one command's worth of credit, up to the cap. Starting from 2, the first tick
    // allows 3 commands; ticks with an empty queue save credit, up to 8.
    slot.movement_credit = std::min(slot.movement_credit + 1.0f, MOVEMENT_CREDIT_CAP);
    // Stops when the credit is spent or the queue is empty; leftover credit carries over.
    while (slot.movement_credit >= 1.0f && !slot.input_queue.empty()) {
        const InputQueueEntry entry = slot.input_queue.front();
        slot.input_queue.pop_front();
        slot.pose = step_movement(slot.pose, entry.command, world);
        slot.last_command = entry.command;
        slot.last_applied_seq = entry.sequence;
        slot.movement_credit -= 1.0f;
    }
}

}  // namespace

void move_bodies(Players& players, const CollisionWorld& world) {
    for (PlayerSlot& slot : players.slots) {
        if (!slot.occupied()) continue;
        // A slot with a wander state is a bot.
        if (slot.wander) {
            move_bot(slot, world);
        } else {
            move_human(slot, world);
        }
    }
}

}  // namespace ilvo
