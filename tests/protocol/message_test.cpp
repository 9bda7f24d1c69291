/*
 * Checks the byte-level message primitives. The writers append little-endian fields with no
 * padding to a Message. MessageCursor reads them back from a given position and reports failure
 * through empty optionals, without advancing. Strings travel as a count byte plus up to 255 bytes,
 * and are read leniently. lossy_utf8 replaces malformed UTF-8 with U+FFFD.
 */
#include "protocol/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/utf8_text.h"

namespace ilvo {
namespace {

TEST(MessageWriter, FieldsAreLittleEndianAndPacked) {
    Message m;
    write_u8(m, 0xAB);
    write_i8(m, -2);
    write_u16(m, 0x1234);
    write_i16(m, -1);
    write_u32(m, 0x89ABCDEF);
    write_i32(m, -2);
    write_f32(m, 1.0f);
    // Each value takes exactly its own width, in little-endian order; the float is written as its
    // IEEE 754 bits, with 1.0f being 0x3F800000.
    EXPECT_EQ(m, (Message{0xAB, 0xFE, 0x34, 0x12, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 0x00,
                          0x00, 0x80, 0x3F}));
}

TEST(MessageCursor, ReadsBackEveryFieldType) {
    Message m;
    write_u8(m, 200);
    write_i8(m, -100);
    write_u16(m, 65000);
    write_i16(m, -32768);
    write_u32(m, 4000000000u);
    write_i32(m, std::numeric_limits<std::int32_t>::min());
    write_f32(m, -0.0f);
    write_f32(m, std::numeric_limits<float>::quiet_NaN());
    MessageCursor c(m);
    EXPECT_EQ(c.read_u8(), 200);
    EXPECT_EQ(c.read_i8(), -100);
    EXPECT_EQ(c.read_u16(), 65000);
    EXPECT_EQ(c.read_i16(), -32768);
    EXPECT_EQ(c.read_u32(), 4000000000u);
    EXPECT_EQ(c.read_i32(), std::numeric_limits<std::int32_t>::min());
    // Floats are read bit for bit, so both the sign of -0.0 and a NaN survive the trip.
    const std::optional<float> negative_zero = c.read_f32();
    ASSERT_TRUE(negative_zero);
    EXPECT_TRUE(std::signbit(*negative_zero));
    const std::optional<float> nan = c.read_f32();
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_EQ(c.remaining(), 0u);
    // Once no bytes remain, every read returns an empty optional.
    EXPECT_FALSE(c.read_u8());
}

TEST(MessageCursor, AFailedReadConsumesNothing) {
    const Message m{1, 2, 3};
    MessageCursor c(m, 1);
    // Only 2 bytes remain after position 1, so the 4-byte read fails and leaves the position
    // unchanged. The 2-byte read that follows then takes bytes 2 and 3 as 0x0302.
    EXPECT_FALSE(c.read_u32());
    EXPECT_EQ(c.position(), 1u);
    EXPECT_EQ(c.read_u16(), 0x0302);
    EXPECT_FALSE(c.read_u8());
    EXPECT_EQ(c.position(), 3u);
}

TEST(MessageCursor, StartBeyondTheEndReadsNothing) {
    const Message m{1};
    // A start past the end gives zero remaining, not a wrapped-around size, so every read fails.
    MessageCursor c(m, 5);
    EXPECT_EQ(c.remaining(), 0u);
    EXPECT_FALSE(c.read_u8());
    EXPECT_FALSE(read_str(c));
}

TEST(Strings, RoundTripWithCountByte) {
    Message m;
    write_str(m, "Pedido inválido");
    // "Pedido inválido" has 15 characters but 16 bytes, since á takes two, so the message is the
    // count byte plus 16 bytes.
    EXPECT_EQ(m.size(), 17u);
    EXPECT_EQ(m[0], 16);
    MessageCursor c(m);
    EXPECT_EQ(read_str(c), "Pedido inválido");
    Message empty;
    write_str(empty, "");
    EXPECT_EQ(empty, Message{0});
}

TEST(Strings, ALongTextIsClippedTo255Bytes) {
    const std::string ascii(300, 'a');
    Message m;
    write_str(m, ascii);
    // 300 bytes are clipped to 255, which makes 256 bytes with the count.
    ASSERT_EQ(m.size(), 256u);
    EXPECT_EQ(m[0], 255);
    MessageCursor c(m);
    EXPECT_EQ(read_str(c), std::string(255, 'a'));
}

TEST(Strings, ClippingInsideACharacterEndsInReplacement) {
    // 254 ASCII bytes, then "é" (C3 A9): byte 255 is the lead byte only.
    const std::string text = std::string(254, 'x') + "é" + "tail";
    Message m;
    write_str(m, text);
    MessageCursor c(m);
    // The lone lead byte at the clip point comes back as one U+FFFD.
    EXPECT_EQ(read_str(c), std::string(254, 'x') + "\xEF\xBF\xBD");
}

TEST(Strings, ACountLongerThanTheBytesFailsAndConsumesNothing) {
    const Message m{10, 'a', 'b', 'c', 'd', 'e'};
    MessageCursor c(m);
    // The count of 10 exceeds the 5 bytes after it, so the read fails and not even the count byte
    // is consumed.
    EXPECT_FALSE(read_str(c));
    EXPECT_EQ(c.position(), 0u);
    const Message none;
    MessageCursor empty(none);
    EXPECT_FALSE(read_str(empty));
}

TEST(LenientUtf8, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A truncated but otherwise valid prefix becomes a single replacement. Overlong forms,
    // surrogate halves and code points beyond U+10FFFF are replaced one byte at a time.
    const Case cases[] = {
        {"valid text is unchanged", "Alvenaria ç ü 中 😀", "Alvenaria ç ü 中 😀"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a" + fffd + "b"},
        {"lead byte at the end", "ab\xC3", "ab" + fffd},
        {"truncated three-byte sequence is one replacement",
         "\xE4\xB8"
         "z",
         fffd + "z"},
        {"overlong encoding of '/'", "\xC0\xAF", fffd + fffd},
        {"surrogate half", "\xED\xA0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"byte FF",
         "\xFF"
         "a",
         fffd + "a"},
        {"embedded zero is kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lossy_utf8(c.input), c.expected) << c.what;
    }
}

TEST(MessageWriter, PatchOverwritesTwoBytes) {
    Message m{0, 0, 0, 0};
    // Writes 0xBEEF little-endian over the existing bytes at offset 1, without growing the
    // message.
    patch_u16(m, 1, 0xBEEF);
    EXPECT_EQ(m, (Message{0, 0xEF, 0xBE, 0}));
}

}  // namespace
}  // namespace ilvo
