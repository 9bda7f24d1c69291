/*
 * Runs the world's timed rules each tick: kilns and their XP awards, kiln panel refreshes, skill
 * decay and Skills messages, piece checks and node regrowth. run_machines and run_piece_checks
 * record their changes in the tick's TickChanges. run_machines also sets per-slot skills_changed
 * flags, which refresh_skills clears when it sends Skills. Periodic work keys off schedule.count.
 */
#include "server/upkeep/upkeep.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/piece_checks.h"
#include "game/production_tick.h"
#include "protocol/server_messages.h"
#include "server/replies.h"
#include "server/world_messages.h"

namespace ilvo {
namespace {

// This is a linear scan that returns the first occupied slot holding the account, or null.
PlayerSlot* slot_of_account(Players& players, std::int64_t account) {
    for (PlayerSlot& slot : players.slots) {
        if (slot.occupied() && slot.account == account) return &slot;
    }
    return nullptr;
}

bool is_human(const PlayerSlot& slot) { return slot.occupant.kind == OccupantKind::human; }

// An operator who is not logged in loses the award; the batch itself stays
// in the kiln's output.
void award_batch(Server& server, const BatchDone& award, std::int64_t now) {
    PlayerSlot* slot = slot_of_account(server.players, award.account);
    if (slot == nullptr) return;
    // The flag set here is picked up by refresh_skills, which runs after run_machines in the tick
    // order, so the Skills message goes out in the same tick.
    slot->skills = add_xp(slot->skills, award.skill, award.xp, now);
    slot->skills_changed = true;
    const std::string_view skill_name = SKILL_TABLE[static_cast<std::size_t>(award.skill)].name;
    send_notice(server, *slot, fmt::format("{} · +{:.0f} XP em {}", award.text, award.xp, skill_name));
}

}  // namespace

void run_machines(Server& server, Tick& tick) {
    const ProductionReport report = tick_production(server.world, SIM_STEP);
    std::vector<std::uint32_t>& touched = tick.changes.machines_touched;
    // Appended rather than replaced, so refresh_machine_views sees every kiln changed this tick.
    touched.insert(touched.end(), report.changed.begin(), report.changed.end());
    for (const BatchDone& award : report.awards) award_batch(server, award, tick.unix_time);
}

void refresh_machine_views(Server& server, const Tick& tick) {
    const std::vector<std::uint32_t>& touched = tick.changes.machines_touched;
    // With a period of 30, every panel is refreshed twice a second at 60 Hz, even when its kiln is
    // unchanged. Tick 0 is one of those ticks.
    const bool periodic = server.schedule.count % MACHINE_VIEW_PERIOD == 0;
    for (PlayerSlot& slot : server.players.slots) {
        if (!is_human(slot) || !slot.open_machine) continue;
        const std::uint32_t kiln = *slot.open_machine;
        // This is a linear search of the touched list, done per open panel.
        if (!periodic && std::find(touched.begin(), touched.end(), kiln) == touched.end()) continue;
        const std::optional<Message> status = encode_machine_status(server.world, kiln);
        if (!status) {
            slot.open_machine.reset();
            continue;
        }
        send_to_player(server, slot, *status);
    }
}

void refresh_skills(Server& server, const Tick& tick) {
    // Since the count starts at 0, decay also runs on the very first tick, and then every 36000
    // ticks.
    if (server.schedule.count % SKILL_DECAY_PERIOD == 0) {
        for (PlayerSlot& slot : server.players.slots) {
            if (slot.occupied()) slot.skills = apply_skill_decay(slot.skills, tick.unix_time);
        }
    }
    for (PlayerSlot& slot : server.players.slots) {
        if (!slot.occupied() || !slot.skills_changed) continue;
        // The flag is cleared before sending, so each change yields one message however many
        // awards set it.
        slot.skills_changed = false;
        Message message;
        write_u8(message, tag_byte(ServerMsg::Skills));
        encode_skills(message, slot.skills);
        send_to_player(server, slot, message);
    }
}

void run_piece_checks(Server& server, Tick& tick) {
    for (const PlotPieceUpdate& changed : tick_piece_checks(server.world, SIM_STEP)) {
        tick.changes.pieces_changed.emplace_back(changed.plot, changed.piece);
    }
}

void regrow_nodes(std::vector<ResourceNode>& nodes) {
    for (ResourceNode& node : nodes) {
        // For example, with capacity 10 and amount 9.9999, the grown value ≈10.0002 is clamped to
        // 10. A node already above capacity is set down to it.
        const float grown = node.amount + NODE_REGROWTH_PER_TICK;
        // A NaN capacity never stops the growth.
        node.amount = (grown < node.capacity || std::isnan(node.capacity)) ? grown : node.capacity;
    }
}

}  // namespace ilvo
