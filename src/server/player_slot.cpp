/*
 * Creates, searches and saves player slots. empty_players sets up every slot with its index and
 * one name entry per slot. new_player_slot makes the slot a bot or a human enters.
 * lowest_empty_slot finds where that slot can go. account_save_row turns a slot with an account
 * into the row a save writes, and collect_account_rows gathers these rows in slot order.
 */
#include "server/player_slot.h"

#include "items/inventory_text.h"
#include "protocol/input_batch.h"
#include "server/server_config.h"
#include "skills/skills_text.h"

namespace ilvo {

Players empty_players() {
    Players players;
    players.slots.resize(MAX_PLAYER_SLOTS);
    // Each slot's index matches its position, so the index can stand for the slot.
    for (std::size_t i = 0; i < players.slots.size(); ++i) players.slots[i].index = static_cast<std::uint16_t>(i);
    players.names.resize(MAX_PLAYER_SLOTS);
    return players;
}

PlayerSlot new_player_slot(std::uint16_t index, Occupant occupant, const MoveState& spawn,
                           const Appearance& appearance) {
    PlayerSlot slot;
    slot.occupant = occupant;
    slot.pose = spawn;
    // PLAYER_INVENTORY_SLOTS empty slots, so later adds have places to fill.
    slot.inventory = ItemSlots(PLAYER_INVENTORY_SLOTS);
    slot.appearance = appearance;
    slot.index = index;
    // Asks for the plot pass on the next tick, so a new player is sent its plots at once.
    slot.plot_refresh = true;
    return slot;
}

std::optional<std::uint16_t> lowest_empty_slot(const Players& players, std::size_t limit) {
    // A limit beyond the number of slots searches them all.
    for (std::size_t i = 0; i < limit && i < players.slots.size(); ++i) {
        if (!players.slots[i].occupied()) return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

std::optional<AccountSaveRow> account_save_row(const PlayerSlot& slot, const ItemTable& items) {
    // Bots and empty slots have no account, so they give no row.
    if (!slot.occupied() || !slot.account) return std::nullopt;
    AccountSaveRow row;
    row.inventory = encode_inventory_text(slot.inventory, items);
    row.skills = encode_skill_set_text(slot.skills);
    // offline_skill is set only when a skill is being trained; otherwise the row leaves it as
    // default-constructed.
    if (slot.skills.training) row.offline_skill = std::string(skill_key(*slot.skills.training));
    row.id = *slot.account;
    row.x = slot.pose.x;
    // The pose holds the eye height, so the feet height y − EYE_HEIGHT is stored.
    row.y = slot.pose.y - EYE_HEIGHT;
    row.z = slot.pose.z;
    // The yaw comes from the last applied command's quantised yaw, not from the pose.
    row.yaw = yaw_radians(slot.last_command.yaw);
    return row;
}

std::vector<AccountSaveRow> collect_account_rows(const Players& players, const ItemTable& items) {
    std::vector<AccountSaveRow> rows;
    for (const PlayerSlot& slot : players.slots) {
        if (std::optional<AccountSaveRow> row = account_save_row(slot, items)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace ilvo
