// Messages built from the world: a ground item as the clients that see it
// learn of it, and a kiln's panel.

#include "server/world_messages.h"
#include "protocol/server_reader.h"

#include "../support/kiln_world.h"
#include "../support/world_test.h"
#include "protocol/fields.h"
#include "protocol/server_messages.h"

#include <gtest/gtest.h>

#include <variant>

namespace ilvo {
namespace {

// Fixture over the shared world helper, giving world() and item() lookups by name.
class WorldItemMessage : public test::WorldTest {};

TEST_F(WorldItemMessage, AnnouncesIdItemQuantityQualityAndPositionButNotUses) {
    const std::uint16_t pa = item("pa");
    // Quantity 7, the 33 and quality 80 are distinct, so each can be found or missed in the bytes;
    // the 33 appears nowhere in the expected message.
    world().ground_items[0x01020304] = WorldItem{std::nullopt, {}, 0x01020304, 7, pa, 33, 80, Vec3{1.0f, 2.0f, -3.0f}};

    const std::optional<Message> message = encode_world_item(world(), 0x01020304);
    ASSERT_TRUE(message);
    // Layout: tag 10, then the id as u32, the item as u16 and the quantity as u32, all
    // little-endian, then one quality byte, then x, y and z as little-endian floats, 24 bytes in
    // all.
    const Message expected = {
        10,  // tag
        0x04,
        0x03,
        0x02,
        0x01,  // id
        static_cast<std::uint8_t>(pa),
        static_cast<std::uint8_t>(pa >> 8),  // item
        7,
        0,
        0,
        0,   // quantity
        80,  // quality
        0x00,
        0x00,
        0x80,
        0x3F,  // x = 1
        0x00,
        0x00,
        0x00,
        0x40,  // y = 2
        0x00,
        0x00,
        0x40,
        0xC0,  // z = -3
    };
    EXPECT_EQ(*message, expected);

    // Decoding with the client reader checks that both sides agree on the layout.
    const ServerMessage read = decode_server_message(*message, world().construction.piece_table);
    ASSERT_TRUE(std::holds_alternative<WorldItemAdded>(read));
    EXPECT_EQ(std::get<WorldItemAdded>(read), (WorldItemAdded{0x01020304, pa, 7, 80, 1.0f, 2.0f, -3.0f}));
}

TEST_F(WorldItemMessage, NothingForAnIdNotOnTheGround) { EXPECT_EQ(encode_world_item(world(), 12345), std::nullopt); }

using KilnStatus = test::KilnWorld;

TEST_F(KilnStatus, StatusMessage) {
    // Neither the chest nor an id that is no piece has a panel.
    EXPECT_EQ(encode_machine_status(world(), chest_), std::nullopt);
    EXPECT_EQ(encode_machine_status(world(), 9999), std::nullopt);

    machine(kiln_).output[1] = ItemStack{item("tijolo_queimado"), 4, 0, 70};
    machine(kiln_).status = "Esperando: 3 Argila";
    EXPECT_EQ(encode_machine_status(world(), kiln_),
              encode_tagged(MachineStatus{kiln_, machine(kiln_).input, machine(kiln_).output, std::nullopt,
                                          "Esperando: 3 Argila"}));

    machine(kiln_).job = KilnJob{test::KILN_OWNER, 12.5f, 2, recipe("tijolo_forno_pedra"), 61};
    machine(kiln_).status.clear();
    // With a job the panel carries its progress. The expected 40.0 is not a KilnJob field, so
    // encode_machine_status derives it from the world rather than copying it.
    EXPECT_EQ(encode_machine_status(world(), kiln_),
              encode_tagged(MachineStatus{kiln_, machine(kiln_).input, machine(kiln_).output,
                                          MachineJobStatus{recipe("tijolo_forno_pedra"), 12.5f, 40.0f, 2, 61}, ""}));
}

}  // namespace
}  // namespace ilvo
