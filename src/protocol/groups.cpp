/*
 * Writes and reads the field groups that several messages embed. Writers never fail; the slot and
 * count lists go through write_counted, which caps them at 255 entries. The pose reader reads
 * through a probe cursor and the list readers through read_counted, so a failed read leaves their
 * cursor where it was.
 */
#include "protocol/groups.h"

namespace ilvo {

void write_pose(Message& buffer, const MoveState& pose) {
    write_f32(buffer, pose.x);
    write_f32(buffer, pose.y);
    write_f32(buffer, pose.z);
    write_f32(buffer, pose.feet);
}

std::optional<MoveState> read_pose(MessageCursor& cursor) {
    // Assigning the copy back only after all four floats arrived keeps a short pose from
    // half-advancing the caller's cursor.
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
    write_counted<std::uint8_t>(buffer, std::span(slots), [](Message& out, const std::optional<ItemStack>& slot) {
        // An empty slot costs 2 bytes and an occupied one 2 + 4 + 1 + 2 = 9, so three slots with
        // one empty take 1 + 2 + 9 + 9 = 21 bytes.
        if (!slot || slot->item == EMPTY_SLOT_ITEM) {
            write_u16(out, EMPTY_SLOT_ITEM);
            return;
        }
        write_u16(out, slot->item);
        write_u32(out, slot->qty);
        write_u8(out, slot->quality);
        write_u16(out, slot->uses);
    });
}

std::optional<ItemSlots> read_inventory_slots(MessageCursor& cursor) {
    return read_counted<std::uint8_t, std::optional<ItemStack>>(
        cursor, [](MessageCursor& in, std::optional<ItemStack>& slot) {
            const std::optional<std::uint16_t> item = in.read_u16();
            if (!item) return false;
            // Returning early leaves the entry as the empty optional that emplace_back created, so
            // empty slots keep their position in the list.
            if (*item == EMPTY_SLOT_ITEM) return true;
            const std::optional<std::uint32_t> qty = in.read_u32();
            const std::optional<std::uint8_t> quality = in.read_u8();
            const std::optional<std::uint16_t> uses = in.read_u16();
            // One missing field fails the whole list; read_counted then drops the partial vector.
            if (!qty || !quality || !uses) return false;
            slot = ItemStack{.item = *item, .qty = *qty, .uses = *uses, .quality = *quality};
            return true;
        });
}

void write_item_counts(Message& buffer, std::span<const ItemCount> counts) {
    write_counted<std::uint8_t>(buffer, counts, [](Message& out, const ItemCount& entry) {
        write_u16(out, entry.item);
        write_u32(out, entry.count);
    });
}

std::optional<std::vector<ItemCount>> read_item_counts(MessageCursor& cursor) {
    return read_counted<std::uint8_t, ItemCount>(cursor, [](MessageCursor& in, ItemCount& entry) {
        return read_field(in, entry.item) && read_field(in, entry.count);
    });
}

void write_skill_index(Message& buffer, std::optional<SkillId> skill) {
    write_u8(buffer, skill ? static_cast<std::uint8_t>(*skill) : NO_SKILL_BYTE);
}

std::optional<SkillId> skill_from_byte(std::uint8_t byte) {
    // Any byte from SKILL_COUNT up, NO_SKILL_BYTE included, becomes none, so no out-of-range enum
    // value is produced.
    if (byte >= SKILL_COUNT) return std::nullopt;
    return static_cast<SkillId>(byte);
}

}  // namespace ilvo
