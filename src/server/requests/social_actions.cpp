/*
 * Runs the tick's queued two-player requests after all single-player ones: lesson offers and
 * acceptances, and the kiln-permission toggle, with notices to both sides.
 */
#include "server/requests/social_actions.h"

#include <fmt/format.h>

#include "game/machine_permissions.h"
#include "server/replies.h"
#include "server/requests/lessons.h"
#include "server/requests/slot_actor.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {
namespace {

// The owner in slot `owner` allows the player in slot `guest` to use its
// kilns, or no longer.
void toggle_permission(Server& server, std::uint16_t owner, std::uint16_t guest) {
    Players& players = server.players;
    PlayerSlot& holder = players.slots[owner];
    // Both owner and guest need an account, because the permission is kept by the guest's account.
    // An out-of-range guest index is caught here too.
    if (guest >= players.slots.size() || !players.slots[guest].occupied() || !holder.account ||
        !players.slots[guest].account) {
        return send_notice(server, holder, "Só jogadores podem receber permissão");
    }
    PlayerSlot& visitor = players.slots[guest];
    // True means the guest is now allowed and false means the permission was taken back. An error
    // text from the rule goes to the owner unchanged.
    const Result<bool> allowed = toggle_machine_permission(server.world, actor_of(holder), *visitor.account);
    if (!allowed) return send_notice(server, holder, allowed.error());
    const std::string& owner_name = players.names[owner];
    const std::string& guest_name = players.names[guest];
    if (*allowed) {
        send_notice(server, holder, fmt::format("{} agora pode usar as suas máquinas", guest_name));
        send_notice(server, visitor, fmt::format("{} deixou você usar as máquinas do lote dele", owner_name));
    } else {
        send_notice(server, holder, fmt::format("{} não pode mais usar as suas máquinas", guest_name));
        send_notice(server, visitor, fmt::format("{} retirou a sua permissão de usar as máquinas", owner_name));
    }
}

}  // namespace

void run_social_actions(Server& server, Tick& tick) {
    // One clock read serves the whole queue, so every offer and acceptance of a tick shares one
    // instant.
    const Instant now = server.deps.clock->now();
    // Queue order matters: an offer queued before an acceptance in the same tick is already
    // pending when the acceptance runs.
    for (const SocialAction& action : tick.social_queue) {
        switch (action.kind) {
            case SocialKind::offer_lesson: offer_lesson(server, action.actor, action.target, now); break;
            case SocialKind::accept_lesson: accept_lesson(server, action.actor, now, tick.unix_time); break;
            case SocialKind::toggle_permission: toggle_permission(server, action.actor, action.target); break;
        }
    }
}

}  // namespace ilvo
