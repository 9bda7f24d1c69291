#include "protocol/groups.h"

#include <algorithm>

namespace ilvo {

void write_pose(Message& buffer, const MoveState& pose) {
    write_f32(buffer, pose.x);
    write_f32(buffer, pose.y);
    write_f32(buffer, pose.z);
    write_f32(buffer, pose.feet);
}

std::optional<MoveState> read_pose(MessageCursor& cursor) {
    MessageCursor probe = cursor;
    const std::optional<float> x = probe.read_f32();
    const std::optional<float> y = probe.read_f32();
    const std::optional<float> z = probe.read_f32();
    const std::optional<float> feet = probe.read_f32();
    if (!x || !y || !z || !feet) return std::nullopt;
    cursor = probe;
    return MoveState{*x, *y, *z, *feet};
}

void write_appearance(Message& buffer, const Appearance& appearance) {
    write_u8(buffer, appearance.model);
    write_u8(buffer, appearance.skin);
    write_bytes(buffer, appearance.top);
    write_bytes(buffer, appearance.bottom);
}

std::optional<Appearance> read_appearance(MessageCursor& cursor) {
    const std::optional<std::array<std::uint8_t, 8>> bytes = cursor.read_array<8>();
    if (!bytes) return std::nullopt;
    const auto& b = *bytes;
    return Appearance{b[0], b[1], {b[2], b[3], b[4]}, {b[5], b[6], b[7]}};
}

void write_inventory_slots(Message& buffer, const ItemSlots& slots) {
    const std::size_t count = std::min(slots.size(), MAX_COUNTED_ENTRIES);
    write_u8(buffer, static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<ItemStack>& slot = slots[i];
        if (!slot || slot->item == EMPTY_SLOT_ITEM) {
            write_u16(buffer, EMPTY_SLOT_ITEM);
            continue;
        }
        write_u16(buffer, slot->item);
        write_u32(buffer, slot->qty);
        write_u8(buffer, slot->quality);
        write_u16(buffer, slot->uses);
    }
}

std::optional<ItemSlots> read_inventory_slots(MessageCursor& cursor) {
    MessageCursor probe = cursor;
    const std::optional<std::uint8_t> count = probe.read_u8();
    if (!count) return std::nullopt;
    ItemSlots slots;
    slots.reserve(*count);
    for (std::uint8_t i = 0; i < *count; ++i) {
        const std::optional<std::uint16_t> item = probe.read_u16();
        if (!item) return std::nullopt;
        if (*item == EMPTY_SLOT_ITEM) {
            slots.emplace_back();
            continue;
        }
        const std::optional<std::uint32_t> qty = probe.read_u32();
        const std::optional<std::uint8_t> quality = probe.read_u8();
        const std::optional<std::uint16_t> uses = probe.read_u16();
        if (!qty || !quality || !uses) return std::nullopt;
        slots.emplace_back(ItemStack{.item = *item, .qty = *qty, .uses = *uses, .quality = *quality});
    }
    cursor = probe;
    return slots;
}

void write_item_counts(Message& buffer, std::span<const ItemCount> counts) {
    const std::size_t count = std::min(counts.size(), MAX_COUNTED_ENTRIES);
    write_u8(buffer, static_cast<std::uint8_t>(count));
    for (const ItemCount& entry : counts.first(count)) {
        write_u16(buffer, entry.item);
        write_u32(buffer, entry.count);
    }
}

std::optional<std::vector<ItemCount>> read_item_counts(MessageCursor& cursor) {
    MessageCursor probe = cursor;
    const std::optional<std::uint8_t> count = probe.read_u8();
    if (!count) return std::nullopt;
    std::vector<ItemCount> counts;
    counts.reserve(*count);
    for (std::uint8_t i = 0; i < *count; ++i) {
        const std::optional<std::uint16_t> item = probe.read_u16();
        const std::optional<std::uint32_t> amount = probe.read_u32();
        if (!item || !amount) return std::nullopt;
        counts.push_back(ItemCount{*item, *amount});
    }
    cursor = probe;
    return counts;
}

void write_skill_index(Message& buffer, std::optional<SkillId> skill) {
    write_u8(buffer, skill ? static_cast<std::uint8_t>(*skill) : NO_SKILL_BYTE);
}

std::optional<SkillId> skill_from_byte(std::uint8_t byte) {
    if (byte >= SKILL_COUNT) return std::nullopt;
    return static_cast<SkillId>(byte);
}

}  // namespace ilvo
