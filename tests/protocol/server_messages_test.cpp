/*
 * Checks the byte layout of each server-to-client message shown here in two ways: each encoder's
 * output is compared with hand-written bytes, and those bytes are decoded back into the expected
 * ServerMessage variant. A second group feeds decode_server_message truncated, padded or foreign
 * input. It pins which shortfalls drop the message as IgnoredMessage and which are tolerated with
 * a default value. The remaining tests pin fixed message sizes, the clipping of long notices, the
 * derived fields of a kiln job and the top of the recipe index range. Every decode is given an
 * empty PieceTable.
 */
#include "protocol/server_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/server_reader.h"

namespace ilvo {
namespace {

// Parameters come in the order item, qty, quality, uses, but designated initializers must follow
// declaration order, where uses precedes quality. So stack(7, 3, 50, 0) means quality 50 and uses
// 0.
ItemStack stack(std::uint16_t item, std::uint32_t qty, std::uint8_t quality, std::uint16_t uses) {
    return ItemStack{.item = item, .qty = qty, .uses = uses, .quality = quality};
}

// Joins fragments end to end in list order, so a long expected layout can be written as a fixed
// head followed by shared bytes such as POSE_BYTES.
Message concat(std::initializer_list<Message> parts) {
    Message out;
    for (const Message& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// encode_skills appends only the body, so the Skills tag byte is placed first by hand to get a
// whole message comparable with encode_tagged output.
Message skills_message(const SkillSet& skills) {
    Message m{tag_byte(ServerMsg::Skills)};
    encode_skills(m, skills);
    return m;
}

// Row 0 keeps its default experience and olaria is marked as in training, so the encoded rows
// carry one zero and three distinct values.
SkillSet sample_skills() {
    SkillSet skills;
    skills.training = SkillId::olaria;
    skills.skills[1].xp = 250.0f;
    skills.skills[2].xp = 1.5f;
    skills.skills[3].xp = 1000.0f;
    return skills;
}

// Shared pose for Welcome cases. The Welcome layout below is its 5 leading bytes followed by these
// 16, which makes 21 in all.
const MoveState POSE{1.5f, -2.0f, 100.25f, -3.7f};
const Message POSE_BYTES{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0,
                         0x00, 0x80, 0xC8, 0x42, 0xCD, 0xCC, 0x6C, 0xC0};
const Appearance LOOK{1, 9, {228, 228, 222}, {40, 55, 85}};

// One round-trip case: encoded is what the code under test produced, expected the hand-written
// bytes it must equal, and read the value that decoding those bytes must yield.
struct Layout {
    const char* what;
    Message encoded;
    Message expected;
    ServerMessage read;
};

TEST(ServerMessages, EveryMessageHasItsLayoutAndReadsBack) {
    // The first byte of each expected layout is the message tag. The nullopt cases show the 0xFFFF
    // marker: a PlotOwner without an owner and a CraftStatus without a job both carry 0xFF, 0xFF
    // where the value would go.
    const Layout cases[] = {
        {"Welcome", encode_tagged(Welcome{0x0102, 60, 30, POSE}), concat({{1, 0x02, 0x01, 60, 30}, POSE_BYTES}),
         Welcome{0x0102, 60, 30, POSE}},
        {"PlayerInfo is 13 bytes and the name",
         encode_tagged(PlayerInfo{7, "Ana", 1, LOOK}),
         {2, 7, 0, 3, 'A', 'n', 'a', 1, 1, 9, 228, 228, 222, 40, 55, 85},
         PlayerInfo{7, "Ana", 1, LOOK}},
        {"PlayerLeft", encode_tagged(PlayerLeft{511}), {3, 0xFF, 0x01}, PlayerLeft{511}},
        {"Inventory",
         encode_inventory({std::nullopt, stack(7, 3, 50, 0)}),
         {9, 2, 0xFF, 0xFF, 7, 0, 3, 0, 0, 0, 50, 0, 0},
         Inventory{{std::nullopt, stack(7, 3, 50, 0)}}},
        {"WorldItemAdded",
         encode_tagged(WorldItemAdded{0x01020304, 5, 70000, 80, 1.0f, 2.0f, -0.5f}),
         {10,   0x04, 0x03, 0x02, 0x01, 5,    0,    0x70, 0x11, 0x01, 0x00, 80,
          0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xBF},
         WorldItemAdded{0x01020304, 5, 70000, 80, 1.0f, 2.0f, -0.5f}},
        {"WorldItemRemoved", encode_tagged(WorldItemRemoved{9}), {11, 9, 0, 0, 0}, WorldItemRemoved{9}},
        {"Notice", encode_notice("Olá"), {12, 4, 'O', 'l', 0xC3, 0xA1}, Notice{"Olá"}},
        {"PlotOwner with an owner", encode_plot_owner(215, 3), {16, 215, 0, 3, 0}, PlotOwner{215, 3}},
        {"PlotOwner without one",
         encode_plot_owner(4, std::nullopt),
         {16, 4, 0, 0xFF, 0xFF},
         PlotOwner{4, std::nullopt}},
        {"PieceRemoved with an id beyond int32",
         encode_tagged(PieceRemoved{200, 0xFFFFFFFE}),
         {24, 200, 0, 0xFE, 0xFF, 0xFF, 0xFF},
         PieceRemoved{200, 0xFFFFFFFE}},
        {"PlotUnloaded", encode_tagged(PlotUnloaded{215}), {25, 215, 0}, PlotUnloaded{215}},
        {"ChestContents",
         encode_tagged(ChestContents{300, {std::nullopt}}),
         {26, 0x2C, 0x01, 0, 0, 1, 0xFF, 0xFF},
         ChestContents{300, {std::nullopt}}},
        {"Skills",
         skills_message(sample_skills()),
         {34,  4,    6,    'C',  'o',  'l', 'e', 't', 'a', 0x00, 0x00, 0x00, 0x00, 6,    'O',  'l',  'a',  'r',  'i',
          'a', 0x00, 0x00, 0x7A, 0x43, 9,   'A', 'l', 'v', 'e',  'n',  'a',  'r',  'i',  'a',  0x00, 0x00, 0xC0, 0x3F,
          11,  'C',  'a',  'r',  'p',  'i', 'n', 't', 'a', 'r',  'i',  'a',  0x00, 0x00, 0x7A, 0x44, 1},
         Skills{{{"Coleta", 0.0f}, {"Olaria", 250.0f}, {"Alvenaria", 1.5f}, {"Carpintaria", 1000.0f}},
                SkillId::olaria}},
        {"Skills without training", skills_message(SkillSet{}),
         concat({{34, 4, 6, 'C', 'o', 'l', 'e', 't', 'a', 0, 0, 0, 0, 6, 'O', 'l', 'a', 'r', 'i', 'a', 0, 0, 0, 0},
                 {9, 'A', 'l', 'v', 'e', 'n', 'a', 'r', 'i', 'a', 0, 0, 0, 0},
                 {11, 'C', 'a', 'r', 'p', 'i', 'n', 't', 'a', 'r', 'i', 'a', 0, 0, 0, 0, 255}}),
         Skills{{{"Coleta", 0.0f}, {"Olaria", 0.0f}, {"Alvenaria", 0.0f}, {"Carpintaria", 0.0f}}, std::nullopt}},
        {"CraftStatus of a job",
         encode_craft_status(CraftJobStatus{3, 1.25f, 2.5f, 999}),
         {35, 3, 0, 0x00, 0x00, 0xA0, 0x3F, 0x00, 0x00, 0x20, 0x40, 0xE7, 0x03},
         CraftStatus{CraftJobStatus{3, 1.25f, 2.5f, 999}}},
        {"CraftStatus of no job",
         encode_craft_status(std::nullopt),
         {35, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         CraftStatus{}},
        {"MachineStatus of an idle kiln",
         encode_tagged(MachineStatus{77, {std::nullopt}, {}, std::nullopt, "Esperando: 2 Argila"}),
         concat({{36, 77, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19},
                 {'E', 's', 'p', 'e', 'r', 'a', 'n', 'd', 'o', ':', ' ', '2', ' ', 'A', 'r', 'g', 'i', 'l', 'a'}}),
         MachineStatus{77, {std::nullopt}, {}, std::nullopt, "Esperando: 2 Argila"}},
        {"MachineStatus of a kiln at work",
         encode_tagged(MachineStatus{5, {}, {stack(4, 6, 65, 0)}, MachineJobStatus{2, 3.5f, 10.0f, 4, 65}, ""}),
         {36, 5, 0,    0,    0,    0,    1,    4,    0,    6,    0, 0, 0, 65, 0,  0,
          2,  0, 0x00, 0x00, 0x60, 0x40, 0x00, 0x00, 0x20, 0x41, 4, 0, 0, 0,  65, 0},
         MachineStatus{5, {}, {stack(4, 6, 65, 0)}, MachineJobStatus{2, 3.5f, 10.0f, 4, 65}, ""}},
    };
    // Both checks run on every case, so a layout change on either the encoding or the decoding
    // side fails the case named by what.
    for (const Layout& c : cases) {
        EXPECT_EQ(c.encoded, c.expected) << c.what;
        EXPECT_EQ(decode_server_message(c.encoded, PieceTable{}), c.read) << c.what;
    }
}

TEST(ServerMessages, FixedLengths) {
    // Only messages without variable-length parts are pinned exactly. Welcome's 21 is the 5 header
    // bytes plus the 16 of the pose, as in the layout above.
    EXPECT_EQ(encode_tagged(Welcome{}).size(), 21u);
    EXPECT_EQ(encode_tagged(PlayerLeft{}).size(), 3u);
    EXPECT_EQ(encode_tagged(WorldItemAdded{}).size(), 24u);
    EXPECT_EQ(encode_tagged(WorldItemRemoved{}).size(), 5u);
    EXPECT_EQ(encode_plot_owner(0, std::nullopt).size(), 5u);
    EXPECT_EQ(encode_tagged(PieceRemoved{}).size(), 7u);
    EXPECT_EQ(encode_tagged(PlotUnloaded{}).size(), 3u);
    EXPECT_EQ(encode_craft_status(std::nullopt).size(), 13u);
    // Notice costs the tag and one length byte before its text, and PlayerInfo costs 13 bytes
    // before its name. The PlayerInfo layout above is 16 bytes with a 3-byte name.
    EXPECT_EQ(encode_notice("ab").size(), 2u + 2u);
    EXPECT_EQ(encode_tagged(PlayerInfo{0, "abcd", 0, {}}).size(), 13u + 4u);
}

TEST(ServerMessages, ANoticeOf300BytesArrivesClippedTo255) {
    // The length prefix is a single byte, so 300 bytes of text are cut to 255 before sending, and
    // the message is 2 + 255 = 257 bytes.
    const Message m = encode_notice(std::string(300, 'n'));
    EXPECT_EQ(m.size(), 2u + 255u);
    EXPECT_EQ(decode_server_message(m, PieceTable{}), ServerMessage(Notice{std::string(255, 'n')}));
    // Clipped inside a two-byte character, the text ends in U+FFFD.
    const Message cut = encode_notice(std::string(254, 'n') + "é");
    // 254 plain bytes plus the two-byte é make 256, one over the limit. Only the lead byte of é
    // survives, and decoding turns it into the replacement character.
    EXPECT_EQ(decode_server_message(cut, PieceTable{}), ServerMessage(Notice{std::string(254, 'n') + "\xEF\xBF\xBD"}));
}

// A decode-only case: the bytes handed to decode_server_message and the value it must return.
struct Reading {
    const char* what;
    Message bytes;
    ServerMessage read;
};

TEST(ServerMessages, TheClientDropsShortMessagesWithItsExceptions) {
    // The three messages are encoded whole and then trimmed from the end. For PlayerInfo, dropping
    // 8 bytes removes the whole appearance, 4 removes half of it, and 9 also removes the flag
    // before it.
    const Message welcome = encode_tagged(Welcome{4, 60, 0, POSE});
    const Message player = encode_tagged(PlayerInfo{9, "Bia", 0, LOOK});
    const Message machine = encode_tagged(MachineStatus{1, {}, {}, std::nullopt, "ok"});
    // Most shortfalls yield IgnoredMessage. The exceptions named here get a default instead: a
    // zero snapshot rate becomes 1, a missing or partial appearance becomes all zeros, and a
    // LoginRefused whose count overruns reads as empty text. A Notice whose count overruns is
    // dropped whole.
    const Reading cases[] = {
        {"a Welcome of 20 bytes", Message(welcome.begin(), welcome.end() - 1), IgnoredMessage{}},
        {"a Welcome with snapshot rate 0 reads rate 1", welcome, Welcome{4, 60, 1, POSE}},
        {"a PlayerInfo ending after its flag has an all-zero appearance", Message(player.begin(), player.end() - 8),
         PlayerInfo{9, "Bia", 0, Appearance{}}},
        {"a PlayerInfo with half an appearance has an all-zero appearance", Message(player.begin(), player.end() - 4),
         PlayerInfo{9, "Bia", 0, Appearance{}}},
        {"a PlayerInfo without its flag", Message(player.begin(), player.end() - 9), IgnoredMessage{}},
        {"a PlayerInfo with its name cut", {2, 9, 0, 3, 'B', 'i'}, IgnoredMessage{}},
        {"a PlayerLeft of 2 bytes", {3, 1}, IgnoredMessage{}},
        {"a LoginChallenge of 32 bytes", Message(32, 5), IgnoredMessage{}},
        {"a LoginRefused whose count overruns reads an empty text", {7, 10, 'a', 'b'}, LoginRefused{""}},
        {"a LoginRefused of the tag alone reads an empty text", {7}, LoginRefused{""}},
        {"an incomplete Inventory", {9, 2, 0xFF, 0xFF, 7, 0}, IgnoredMessage{}},
        {"a WorldItemAdded of 23 bytes", Message(23, 10), IgnoredMessage{}},
        {"a WorldItemRemoved of 4 bytes", {11, 1, 2, 3}, IgnoredMessage{}},
        {"a Notice whose count says 10 with 5 bytes", {12, 10, 'a', 'b', 'c', 'd', 'e'}, IgnoredMessage{}},
        {"a PlotOwner of 4 bytes", {16, 1, 0, 3}, IgnoredMessage{}},
        {"a PlotOwner of any negative slot but -1 names a slot", {16, 1, 0, 0xFE, 0xFF}, PlotOwner{1, 0xFFFE}},
        {"a PieceRemoved of 6 bytes", {24, 1, 0, 5, 0, 0}, IgnoredMessage{}},
        {"a PlotUnloaded of 2 bytes", {25, 1}, IgnoredMessage{}},
        {"a ChestContents without slots", {26, 1, 0, 0, 0}, IgnoredMessage{}},
        {"a ChestContents with a slot cut", {26, 1, 0, 0, 0, 1, 7, 0, 1}, IgnoredMessage{}},
        {"Skills without the training byte", {34, 1, 1, 'a', 0, 0, 0x80, 0x3F}, IgnoredMessage{}},
        {"Skills with a row cut", {34, 2, 1, 'a', 0, 0, 0x80, 0x3F, 1, 'b', 0}, IgnoredMessage{}},
        {"Skills of no rows", {34, 0, 255}, Skills{}},
        {"Skills naming no skill with 4", {34, 0, 4}, Skills{}},
        {"a CraftStatus of 12 bytes", {35, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, IgnoredMessage{}},
        {"a CraftStatus of recipe -1 is no job whatever follows",
         {35, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 7, 0},
         CraftStatus{}},
        {"a MachineStatus with its status text cut", Message(machine.begin(), machine.end() - 1), IgnoredMessage{}},
        {"a MachineStatus without its quality", Message(machine.begin(), machine.end() - 4), IgnoredMessage{}},
        {"bytes after the last field are ignored", {3, 7, 0, 99, 98}, PlayerLeft{7}},
        {"tag 0", {0, 1, 2}, IgnoredMessage{}},
        {"tag 37", {37, 1, 2}, IgnoredMessage{}},
        {"a client tag", {4, 3, 'a', 'b', 'c'}, IgnoredMessage{}},
        {"another client tag", {13, 1, 0, 0, 0, 0}, IgnoredMessage{}},
        {"an empty message", {}, IgnoredMessage{}},
    };
    // All cases decode against an empty PieceTable, so no case depends on piece definitions.
    for (const Reading& c : cases) {
        EXPECT_EQ(decode_server_message(c.bytes, PieceTable{}), c.read) << c.what;
    }
}

// machine_job_status takes the total seconds of a batch from the recipe table by index and clamps
// the remaining seconds. In every case the last two arguments, 3 and 70, come back unchanged in
// the status.
TEST(ServerMessages, TheJobOfAKiln) {
    RecipeDef recipe;
    recipe.seconds = 45.0f;
    RecipeTable recipes;
    // The single recipe sits at index 0 with 45 s per batch, so index 1 already lies outside the
    // table and falls back to 1 s.
    recipes.recipes.push_back(recipe);
    struct Case {
        const char* what;
        std::uint16_t recipe;
        float remaining;
        MachineJobStatus status;
    };
    const Case cases[] = {
        {"seconds per batch are the recipe's", 0, 12.5f, {0, 12.5f, 45.0f, 3, 70}},
        {"a recipe outside the catalogue takes 1 s", 1, 12.5f, {1, 12.5f, 1.0f, 3, 70}},
        {"seconds left never go below 0", 0, -0.25f, {0, 0.0f, 45.0f, 3, 70}},
        {"a NaN countdown goes out as 0", 0, std::nanf(""), {0, 0.0f, 45.0f, 3, 70}},
    };
    // Remaining times of -0.25 and NaN both come out as 0.0, while the 45 s total is unaffected.
    for (const Case& c : cases) {
        EXPECT_EQ(machine_job_status(recipes, c.recipe, c.remaining, 3, 70), c.status) << c.what;
    }
}

TEST(ServerMessages, TheLargestRecipeIndexTravelsAsItself) {
    // MAX_SIGNED_INDEX goes out as 0xFF then 0x7F, low byte first. That keeps it distinct from the
    // 0xFFFF recipe field that stands for no job in CraftStatus.
    const Message m = encode_craft_status(CraftJobStatus{MAX_SIGNED_INDEX, 1.0f, 1.0f, 1});
    EXPECT_EQ(m[1], 0xFF);
    EXPECT_EQ(m[2], 0x7F);
    EXPECT_EQ(decode_server_message(m, PieceTable{}),
              ServerMessage(CraftStatus{CraftJobStatus{MAX_SIGNED_INDEX, 1.0f, 1.0f, 1}}));
}

}  // namespace
}  // namespace ilvo
