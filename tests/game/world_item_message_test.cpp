// The announcement of a ground item to the clients that see it.

#include "game/world_item_message.h"
#include "protocol/server_reader.h"

#include "../support/world_test.h"

#include <gtest/gtest.h>

#include <variant>

namespace ilvo {
namespace {

// The shared world fixture supplies world() and item() lookups on the test catalogues.
class WorldItemMessage : public test::WorldTest {};

TEST_F(WorldItemMessage, AnnouncesIdItemQuantityQualityAndPositionButNotUses) {
    const std::uint16_t pa = item("pa");
    // The map key and the item's own id field are the same value. The 33 is the uses count, which
    // the announcement leaves out.
    world().ground_items[0x01020304] =
        WorldItem{std::nullopt, {}, 0x01020304, 7, pa, 33, 80, Vec3{1.0f, 2.0f, -3.0f}};

    const std::optional<Message> message = encode_world_item(world(), 0x01020304);
    ASSERT_TRUE(message);
    // Every multi-byte field is little-endian: a 4-byte id, a 2-byte item, a 4-byte quantity, then
    // one quality byte and three IEEE floats. That is 24 bytes after the tag 10.
    const Message expected = {
        10,                                                           // tag
        0x04, 0x03, 0x02, 0x01,                                       // id
        static_cast<std::uint8_t>(pa), static_cast<std::uint8_t>(pa >> 8),  // item
        7, 0, 0, 0,                                                   // quantity
        80,                                                           // quality
        0x00, 0x00, 0x80, 0x3F,                                       // x = 1
        0x00, 0x00, 0x00, 0x40,                                       // y = 2
        0x00, 0x00, 0x40, 0xC0,                                       // z = -3
    };
    EXPECT_EQ(*message, expected);

    // Decoding these bytes through the server reader gives back every announced field, so encoder
    // and reader agree on the layout.
    const ServerMessage read = read_server_message(*message, world().construction.piece_table);
    ASSERT_TRUE(std::holds_alternative<WorldItemAdded>(read));
    EXPECT_EQ(std::get<WorldItemAdded>(read), (WorldItemAdded{0x01020304, pa, 7, 80, 1.0f, 2.0f, -3.0f}));
}

// An id with no ground item yields no message rather than an empty one.
TEST_F(WorldItemMessage, NothingForAnIdNotOnTheGround) {
    EXPECT_EQ(encode_world_item(world(), 12345), std::nullopt);
}

}  // namespace
}  // namespace ilvo
