/*
 * Checks the hello a client sends to open a connection: its fixed byte layout, the round trip
 * through decode_hello, and the strict length check on decoding. It also checks how a name is
 * packed into fixed-size user data and that only the exact accept reply is recognised. hello_bytes
 * copies an encoded hello into a plain byte vector so that cases can cut or extend it.
 */
#include "net/hello.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hello_bytes(std::uint64_t protocol_id, ClientId client_id, std::string_view name = "ana") {
    const auto bytes = encode_hello({protocol_id, client_id, make_user_data(name)});
    return {bytes.begin(), bytes.end()};
}

TEST(Hello, LayoutIsLittleEndianIdsThenUserData) {
    const auto bytes = encode_hello({NET_PROTOCOL_ID, 0x0102030405060708ull, make_user_data("Zé")});
    // The 272 bytes are two 8-byte ids followed by 256 bytes of user data.
    ASSERT_EQ(bytes.size(), 272u);
    const Bytes head(bytes.begin(), bytes.begin() + 20);
    EXPECT_EQ(head, (Bytes{0x06, 0x00, 0x00, 0x4F, 0x4D, 0x4C, 0x45, 0x4B,  // protocol id
                           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // client id
                           'Z',  0xC3, 0xA9, 0x00}));                       // "Zé", then zeros
    // From byte 19 on, past the 16 id bytes and the 3 bytes of the name, every byte must be zero.
    EXPECT_TRUE(std::all_of(bytes.begin() + 19, bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST(Hello, ParseGivesBackWhatWasEncoded) {
    const Hello hello{0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull, make_user_data("jogador_com_nome_longo")};
    const auto bytes = encode_hello(hello);
    EXPECT_EQ(decode_hello(bytes), hello);
}

TEST(Hello, ParseTakesExactlyOneHello) {
    const Bytes good = hello_bytes(NET_PROTOCOL_ID, 7);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"one byte over",
         [&] {
             Bytes longer = good;
             longer.push_back(0);
             return longer;
         }()},
        {"only the ids", Bytes(good.begin(), good.begin() + 16)},
    };
    // decode_hello accepts only the exact encoded length: empty input, one byte short, one byte
    // over and the 16 id bytes alone all give an empty result.
    for (const Case& c : cases) EXPECT_FALSE(decode_hello(c.bytes)) << c.name;
    EXPECT_TRUE(decode_hello(good));
}

TEST(Hello, UserDataHoldsAtMostTheFirst24BytesOfTheName) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // The last case is 23 'a' and a two-byte 'é', 25 bytes in all, so the cut at 24 keeps only the
    // first byte of that letter.
    const std::vector<Case> cases = {
        {"", ""},
        {"ana", "ana"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
        // Bytes, not characters: a two-byte letter can be cut in half.
        {"aaaaaaaaaaaaaaaaaaaaaaaé", "aaaaaaaaaaaaaaaaaaaaaaa\xC3"},
    };
    for (const Case& c : cases) {
        const UserData data = make_user_data(c.name);
        // Compares the expected prefix, then requires every byte after it to be zero, so the
        // unused tail of the user data is always cleared.
        const std::string start(data.begin(), data.begin() + c.expected.size());
        EXPECT_EQ(start, c.expected) << c.name;
        EXPECT_TRUE(std::all_of(data.begin() + c.expected.size(), data.end(), [](std::uint8_t b) { return b == 0; }))
            << c.name;
    }
}

TEST(Hello, AcceptMessageIsRecognisedExactly) {
    EXPECT_TRUE(is_accept_message(ACCEPT_MESSAGE));
    // Only the exact accept message matches: empty input, a two-byte message and a different
    // single byte are all refused.
    EXPECT_FALSE(is_accept_message(Bytes{}));
    EXPECT_FALSE(is_accept_message(Bytes{1, 0}));
    EXPECT_FALSE(is_accept_message(Bytes{2}));
}

}  // namespace
}  // namespace ilvo
