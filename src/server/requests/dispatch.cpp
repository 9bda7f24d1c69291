/*
 * Turns a client's reliable messages into game actions. take_requests drains the channel, and
 * dispatch_request checks the slot, runs the cooldown gate on the raw tag byte, decodes the
 * message and visits it with RequestHandler. Each handler calls a game rule on the world. On
 * success it records the tick's changes (items, pieces, machines or social actions) for the later
 * passes and answers with the inventory and a notice; on failure it sends only the refusal notice.
 * PlacePiece reads tick.everyone_feet, which gather_feet fills.
 */
#include "server/requests/dispatch.h"

#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "game/build_request.h"
#include "game/chest_requests.h"
#include "game/dismantle_request.h"
#include "game/gathering.h"
#include "game/ground_item_rules.h"
#include "game/machine_requests.h"
#include "game/repair_request.h"
#include "protocol/client_messages.h"
#include "protocol/server_messages.h"
#include "server/plot_spawn.h"
#include "server/replies.h"
#include "server/requests/hand_work.h"
#include "server/requests/slot_actor.h"
#include "server/server.h"
#include "server/tick/tick.h"
#include "server/world_messages.h"
#include "skills/offline_training.h"

namespace ilvo {
namespace {

// Starts the cooldown unless it runs; false when the request must be dropped.
bool start_cooldown(Instant& until, Instant now, std::chrono::nanoseconds length) {
    // A running cooldown is not extended: the dropped request leaves its instant as it was.
    if (on_cooldown(until, now)) return false;
    // A building cooldown started at t runs until t+150 ms. A request at t+100 ms is dropped; one
    // at t+150 ms passes, since now < until is then false.
    until = now + length;
    return true;
}

// The cooldowns that start before the payload is looked at, so that a short
// or invalid request starts them too. False when the request is dropped.
bool pass_cooldown_gate(RequestCooldowns& cooldowns, std::uint8_t tag, Instant now) {
    // The first byte is read as the tag before any decoding; every other tag passes the gate and
    // starts nothing.
    switch (static_cast<ClientMsg>(tag)) {
        case ClientMsg::Interact: return start_cooldown(cooldowns.interact, now, INTERACT_COOLDOWN);
        case ClientMsg::PlacePiece:
        case ClientMsg::DismantlePiece:
        case ClientMsg::RepairPiece: return start_cooldown(cooldowns.building, now, BUILDING_COOLDOWN);
        default: return true;
    }
}

// "?" for a type the catalogue lacks.
std::string_view piece_name(const World& world, std::uint16_t type) {
    const std::vector<PieceDef>& pieces = world.construction.piece_table.pieces;
    // type is unsigned, so this single bound check keeps the index in range.
    return type < pieces.size() ? std::string_view(pieces[type].name) : std::string_view("?");
}

Message encode_chest_contents(std::uint32_t piece_id, const ItemSlots& slots) {
    return encode_tagged(ChestContents{piece_id, slots});
}

// One request of one player: a visitor over the decoded request.
class RequestHandler {
public:
    RequestHandler(Server& server, Tick& tick, PlayerSlot& slot, Instant now)
        : server_(server), tick_(tick), slot_(slot), now_(now) {}

    void operator()(const IgnoredMessage&) {}
    void operator()(const InvalidRequest&) { refuse(REQUEST_INVALID); }

    void operator()(const Interact& request) {
        const Actor actor = actor_of(slot_);
        if (request.target == InteractTarget::ground_item) {
            // Whether part of the item stays on the ground picks the list. A changed item is sent
            // again to clients near it or holding it, and a removed item is taken from the clients
            // that know it.
            Result<PickUpOutcome> picked = pick_up_item(world(), actor, request.id);
            if (!picked) return refuse(picked.error());
            std::vector<std::uint32_t>& items =
                picked->still_on_ground ? changes().items_changed : changes().items_removed;
            items.push_back(request.id);
            return accept(std::move(picked->player));
        }
        Result<GatherOutcome> gathered = harvest_node(world(), actor, request.id, tick_.unix_time);
        if (!gathered) return refuse(gathered.error());
        // A bare-handed harvest replaces the gate's 600 ms instant with a 1500 ms one from the
        // same now.
        if (!gathered->tool_used) slot_.cooldowns.interact = now_ + BARE_HANDS_COOLDOWN;
        accept(std::move(gathered->player));
    }

    void operator()(const DropItem& request) {
        Result<DropOutcome> dropped =
            drop_item(world(), actor_of(slot_), request.slot, server_.collision, tick_.unix_time);
        if (!dropped) return refuse(dropped.error());
        // The dropped item is listed as changed, so the item replication sends it to clients
        // within the interest radius.
        changes().items_changed.push_back(dropped->item_id);
        accept(std::move(dropped->player), "Item largado no chão");
    }

    void operator()(const TeleportHome&) {
        // The teleport cooldown is checked here rather than at the gate. It starts only after a
        // plot is found, so a refused teleport costs no wait.
        if (on_cooldown(slot_.cooldowns.teleport, now_)) {
            return refuse("Aguarde alguns segundos para teleportar de novo");
        }
        const std::optional<std::uint16_t> plot =
            find_occupant_slot(world().plot_slots, PlotSlot::player(slot_.account.value_or(0)));
        if (!plot) return refuse("Você não tem lote carregado");
        slot_.pose = plot_spawn(server_.collision, world().plot_corners[*plot]);
        slot_.cooldowns.teleport = now_ + TELEPORT_COOLDOWN;
        send_inventory_and_notice(server_, slot_, "Teleportado para o seu lote");
    }

    void operator()(const PlacePiece& request) {
        Result<BuildOutcome> built = build_request(world(), actor_of(slot_), request.piece, server_.collision,
                                                   tick_.everyone_feet, tick_.unix_time);
        if (!built) return refuse(built.error());
        // The piece goes into two lists: pieces_changed, which forward_piece_changes sends to
        // clients holding the plot, and pieces_stored, by id alone.
        changes().pieces_changed.emplace_back(built->plot, built->piece);
        changes().pieces_stored.push_back(built->piece.id);
        const std::string text =
            fmt::format("Construído: {} (qualidade {})", piece_name(world(), built->piece.type), built->piece.quality);
        accept(std::move(built->player), text);
    }

    void operator()(const DismantlePiece& request) {
        Result<DismantleOutcome> taken_down =
            dismantle_request(world(), actor_of(slot_), request.piece_id, server_.collision);
        if (!taken_down) return refuse(taken_down.error());
        // The plot and the request's id are enough for forward_piece_changes to send a
        // PieceRemoved to clients holding the plot.
        changes().pieces_removed.emplace_back(taken_down->plot, request.piece_id);
        accept(std::move(taken_down->player));
    }

    void operator()(const RepairPiece& request) {
        Result<RepairOutcome> repaired = repair_request(world(), actor_of(slot_), request.piece_id);
        if (!repaired) return refuse(repaired.error());
        changes().pieces_changed.emplace_back(repaired->plot, repaired->piece);
        changes().pieces_stored.push_back(repaired->piece.id);
        accept(std::move(repaired->player));
    }

    void operator()(const OpenContainer& request) {
        const Actor actor = actor_of(slot_);
        // A piece with an entry among the machines opens as a machine; any other id is tried as a
        // chest.
        if (world().production.machines.contains(request.piece_id)) {
            if (Status access = check_machine_access(world(), actor, request.piece_id); !access) {
                return refuse(access.error());
            }
            // open_machine is set before the status is sent and stays until CloseContainer. No
            // status message goes out when encode_machine_status returns none.
            slot_.open_machine = request.piece_id;
            if (std::optional<Message> status = encode_machine_status(world(), request.piece_id)) send(*status);
            return;
        }
        const Result<const ItemSlots*> chest = open_chest(world(), actor, request.piece_id);
        if (!chest) return refuse(chest.error());
        send(encode_chest_contents(request.piece_id, **chest));
    }

    void operator()(const ContainerTransfer& request) {
        const Actor actor = actor_of(slot_);
        if (world().production.machines.contains(request.piece_id)) {
            // Touched even when refused: its panel is sent again either way.
            changes().machines_touched.push_back(request.piece_id);
            Result<TransferOutcome> moved = machine_transfer_request(world(), actor, request);
            if (!moved) return refuse(moved.error());
            return accept(std::move(*moved));
        }
        Result<ChestTransferOutcome> moved = chest_transfer_request(world(), actor, request);
        // The chest's contents are sent again whenever the chest can still be opened, whether or
        // not the transfer worked, and before the refusal or acceptance.
        if (const Result<const ItemSlots*> chest = open_chest(world(), actor, request.piece_id)) {
            send(encode_chest_contents(request.piece_id, **chest));
        }
        if (!moved) return refuse(moved.error());
        accept(std::move(*moved));
    }

    void operator()(const CraftRequest& request) { handle_craft_request(server_, slot_, request); }
    void operator()(const SetOfflineTraining& request) {
        // The choice reaches the client with the tick's Skills message.
        slot_.skills.training = request.skill;
        slot_.skills_changed = true;
        send_inventory_and_notice(server_, slot_, offline_training_choice_text(request.skill));
    }

    void operator()(const OfferLesson& request) {
        // Social actions are only queued on the tick here, with this slot's index as the actor.
        queue(SocialAction{slot_.index, SocialKind::offer_lesson, request.pupil_slot});
    }
    // Accepting names no other slot, so its target field is 0.
    void operator()(const AcceptLesson&) { queue(SocialAction{slot_.index, SocialKind::accept_lesson, 0}); }
    void operator()(const TogglePermission& request) {
        queue(SocialAction{slot_.index, SocialKind::toggle_permission, request.guest_slot});
    }

    // Only a machine is remembered as open, so closing clears that and sends nothing.
    void operator()(const CloseContainer&) { slot_.open_machine.reset(); }

private:
    World& world() { return server_.world; }
    TickChanges& changes() { return tick_.changes; }
    void send(const Message& message) { send_to_player(server_, slot_, message); }
    void queue(const SocialAction& action) { tick_.social_queue.push_back(action); }

    // The rule's refusal, unchanged; the slot stays as it was.
    void refuse(std::string_view text) { send_notice(server_, slot_, text); }

    // The rule's outcome kept, answered with the new inventory and the
    // rule's own notice, or the one the loop composed.
    void accept(PlayerChange change, std::optional<std::string> text = std::nullopt) {
        // An explicit text wins over the rule's notice; with neither, an empty notice is still
        // sent after the inventory.
        const std::string notice = text ? std::move(*text) : change.notice.value_or(std::string());
        // The change is kept on the slot before the inventory is encoded, so the reply carries the
        // new inventory.
        keep_player_change(slot_, std::move(change));
        send_inventory_and_notice(server_, slot_, notice);
    }

    Server& server_;
    Tick& tick_;
    PlayerSlot& slot_;
    const Instant now_;
};

}  // namespace

void gather_feet(Server& server, Tick& tick) {
    // The list is cleared first, so it holds only the feet of the slots occupied at this call.
    tick.everyone_feet.clear();
    for (const PlayerSlot& slot : server.players.slots) {
        if (slot.occupied()) tick.everyone_feet.push_back(feet_of(slot));
    }
}

void dispatch_request(Server& server, Tick& tick, std::uint16_t slot_index, Bytes message) {
    // An index past the table, a slot with no account and an empty message are all dropped without
    // a reply; an empty message has no tag byte to read.
    if (slot_index >= server.players.slots.size()) return;
    PlayerSlot& slot = server.players.slots[slot_index];
    if (!slot.account || message.empty()) return;
    // now is read once per message, so the gate and the handler's own cooldowns count from the
    // same instant.
    const Instant now = server.deps.clock->now();
    if (!pass_cooldown_gate(slot.cooldowns, message[0], now)) return;
    std::visit(RequestHandler(server, tick, slot, now), decode_client_request(message));
}

void take_requests(Server& server, Tick& tick, ClientId client, std::uint16_t slot) {
    // Reads until the channel returns nothing, so every message received so far is handled in this
    // tick, in the order received.
    while (std::optional<Message> message = server.connections->receive(client, NetChannel::Reliable)) {
        dispatch_request(server, tick, slot, *message);
    }
}

}  // namespace ilvo
