#pragma once
// Field groups that several messages embed: a pose, an appearance, inventory
// slots, item-count lists and an optional skill index. Each has a writer and
// a checked reader; the write_field / read_field overloads let records list
// them as fields (protocol/fields.h).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "items/item_stack.h"
#include "protocol/appearance.h"
#include "protocol/fields.h"
#include "protocol/message.h"
#include "sim/movement.h"
#include "skills/skill_set.h"

namespace ilvo {

// The item index of an empty inventory slot; nothing else follows it.
constexpr std::uint16_t EMPTY_SLOT_ITEM = 0xFFFF;
// The skill byte that names no skill.
constexpr std::uint8_t NO_SKILL_BYTE = 255;

// Four float32 in the order of the MoveState: x, eye height, z, feet height.
void write_pose(Message& buffer, const MoveState& pose);
std::optional<MoveState> read_pose(MessageCursor& cursor);

// Model, skin, top red, green, blue, bottom red, green, blue.
void write_appearance(Message& buffer, const Appearance& appearance);
std::optional<Appearance> read_appearance(MessageCursor& cursor);

// A count byte, then per slot either 0xFFFF (empty, 2 bytes) or the item,
// uint32 quantity, uint8 quality and uint16 uses (9 bytes). At most 255 slots
// are written, so the count always says how many follow. An occupied slot
// whose item is 0xFFFF cannot be told from an empty one and is written empty,
// which keeps the rest of the message readable.
void write_inventory_slots(Message& buffer, const ItemSlots& slots);
// None as soon as a slot is incomplete; empty slots stay empty entries.
std::optional<ItemSlots> read_inventory_slots(MessageCursor& cursor);

// A count byte, then per entry the uint16 item and the uint32 count; at most
// 255 entries are written.
void write_item_counts(Message& buffer, std::span<const ItemCount> counts);
std::optional<std::vector<ItemCount>> read_item_counts(MessageCursor& cursor);

// A skill index byte, 255 for none. A byte of 4 or more reads as none.
void write_skill_index(Message& buffer, std::optional<SkillId> skill);
std::optional<SkillId> skill_from_byte(std::uint8_t byte);

inline void write_field(Message& buffer, const MoveState& pose) { write_pose(buffer, pose); }
inline bool read_field(MessageCursor& cursor, MoveState& out) { return detail::assign(read_pose(cursor), out); }
inline void write_field(Message& buffer, const Appearance& appearance) { write_appearance(buffer, appearance); }
inline bool read_field(MessageCursor& cursor, Appearance& out) { return detail::assign(read_appearance(cursor), out); }
inline void write_field(Message& buffer, const std::optional<SkillId>& skill) { write_skill_index(buffer, skill); }
inline bool read_field(MessageCursor& cursor, std::optional<SkillId>& out) {
    const std::optional<std::uint8_t> byte = cursor.read_u8();
    if (!byte) return false;
    out = skill_from_byte(*byte);
    return true;
}
inline void write_field(Message& buffer, const ItemSlots& slots) { write_inventory_slots(buffer, slots); }
inline bool read_field(MessageCursor& cursor, ItemSlots& out) {
    return detail::assign(read_inventory_slots(cursor), out);
}
inline void write_field(Message& buffer, const std::vector<ItemCount>& counts) { write_item_counts(buffer, counts); }
inline bool read_field(MessageCursor& cursor, std::vector<ItemCount>& out) {
    return detail::assign(read_item_counts(cursor), out);
}

}  // namespace ilvo
