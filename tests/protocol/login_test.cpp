/*
 * Checks the signed login exchange: the Ed25519 wrapper against known vectors and altered inputs,
 * the bytes a client signs, and the request, challenge, proof and refusal messages. A client sends
 * its name and public key, and the server answers with a 32-byte challenge. The client then signs
 * build_auth_message of that challenge and its lower-cased name. verify_login_proof checks that
 * signature against the key from the decoded request and the challenge the server holds. The key
 * tests also cover small-order and non-canonical points, which must be refused as keys and must
 * verify nothing.
 */
#include "protocol/login.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "protocol/ed25519.h"

namespace ilvo {
namespace {

// Parses 2 * N hex digits into N bytes without checking the length, so hex must hold at least 2 *
// N characters; std::stoi throws on a pair that is not hex.
template <std::size_t N>
std::array<std::uint8_t, N> from_hex(const char* hex) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    return out;
}

// Fills every seed byte with fill, so each test gets a distinct, fixed key from a single number.
Ed25519Seed seed_of(std::uint8_t fill) {
    Ed25519Seed seed{};
    seed.fill(fill);
    return seed;
}

// One known-answer case: a secret seed, the expected public key, the message and the expected
// signature. All are hex text except the message bytes.
struct Rfc8032Vector {
    const char* name;
    const char* secret;
    const char* public_key;
    std::vector<std::uint8_t> message;
    const char* signature;
};

const Rfc8032Vector RFC8032_VECTORS[] = {
    {"test 1",
     "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
     {},
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"test 2",
     "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
     {0x72},
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

TEST(Ed25519, Rfc8032VectorsPassThroughTheWrapper) {
    for (const Rfc8032Vector& v : RFC8032_VECTORS) {
        // The secret is used as the seed, so both the derived public key and the deterministic
        // signature must equal the listed bytes exactly.
        const SigningKey key(from_hex<32>(v.secret));
        const auto expected_key = from_hex<32>(v.public_key);
        const auto expected_signature = from_hex<64>(v.signature);
        EXPECT_EQ(key.public_key(), expected_key) << v.name;
        EXPECT_EQ(key.sign(v.message), expected_signature) << v.name;
        EXPECT_TRUE(is_valid_public_key(expected_key)) << v.name;
        EXPECT_TRUE(verify_signature(expected_key, v.message, expected_signature)) << v.name;
    }
}

TEST(Ed25519, ForgedOrForeignSignaturesAreRefused) {
    const SigningKey key(seed_of(7));
    const SigningKey other(seed_of(8));
    const std::vector<std::uint8_t> message{'h', 'i'};
    // Signing is deterministic, so good is the same bytes on every run and the altered copies
    // below are reproducible.
    const Ed25519Signature good = key.sign(message);
    ASSERT_TRUE(verify_signature(key.public_key(), message, good));

    // Byte 5 lies in the first 32-byte half of the signature and byte 40 in the second half, the S
    // part, so each half is disturbed on its own.
    Ed25519Signature flipped = good;
    flipped[5] ^= 0x01;
    Ed25519Signature flipped_scalar = good;
    flipped_scalar[40] ^= 0x80;
    // S + L encodes the same scalar non-canonically; strict verification refuses it.
    Ed25519Signature malleated = good;
    // Adds the 32-byte little-endian order to the S half byte by byte, carrying between bytes. A
    // final carry of zero shows that the sum still fits in 32 bytes; an overflow would lose a bit
    // and give a different scalar rather than a non-canonical encoding of the same one.
    const auto order = from_hex<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        const unsigned sum = malleated[32 + i] + order[i] + carry;
        malleated[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    ASSERT_EQ(carry, 0u);

    EXPECT_FALSE(verify_signature(key.public_key(), message, flipped));
    EXPECT_FALSE(verify_signature(key.public_key(), message, flipped_scalar));
    EXPECT_FALSE(verify_signature(key.public_key(), message, malleated));
    // The unaltered signature must still fail under another key or over another message.
    EXPECT_FALSE(verify_signature(other.public_key(), message, good));
    EXPECT_FALSE(verify_signature(key.public_key(), std::vector<std::uint8_t>{'h', 'o'}, good));
    EXPECT_FALSE(verify_signature(key.public_key(), message, Ed25519Signature{}));
}

TEST(Ed25519, OnlyValidPointsOutsideTheSmallOrderSubgroupAreKeys) {
    const SigningKey key(seed_of(1));
    Ed25519PublicKey with_torsion{};
    // y = 0 encodes a point of order 4; added to a good key it leaves the prime-order subgroup.
    const Ed25519PublicKey order_four{};
    // libsodium's crypto_core_ed25519_add returns 0 on success. The sum of the good key and the
    // order-4 point is a point on the curve but lies outside the prime-order subgroup.
    ASSERT_EQ(crypto_core_ed25519_add(with_torsion.data(), key.public_key().data(), order_four.data()), 0);

    struct Case {
        const char* what;
        Ed25519PublicKey key;
        bool valid;
    };
    // Only the derived key is accepted. Each other case is either a small-order or mixed-order
    // point, a y that is not canonical, or malformed bytes, as the labels state.
    const Case cases[] = {
        {"a derived key", key.public_key(), true},
        {"the neutral point (y = 1)", from_hex<32>("0100000000000000000000000000000000000000000000000000000000000000"),
         false},
        {"a point of order 4 (y = 0)", order_four, false},
        {"the point of order 2 (y = -1)",
         from_hex<32>("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), false},
        {"y = p, not canonical", from_hex<32>("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
         false},
        {"a good key plus a torsion point", with_torsion, false},
        {"all bits set", from_hex<32>("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_public_key(c.key), c.valid) << c.what;
    }
}

TEST(Ed25519, AKeyWithATorsionPartVerifiesNothing) {
    const SigningKey key(seed_of(1));
    const std::vector<std::uint8_t> message{'x'};
    const Ed25519PublicKey neutral = from_hex<32>("0100000000000000000000000000000000000000000000000000000000000000");
    // With the neutral point as key, R = S*B is a classic forgery of weak verifiers.
    Ed25519Signature forged{};
    // The forged signature's first 32 bytes equal the neutral-point encoding above and its last 32
    // bytes are zero, the pair described in the comment above. It must be refused under the
    // neutral key, and so must a genuine signature from another key.
    forged[0] = 0x01;
    EXPECT_FALSE(verify_signature(neutral, message, forged));
    EXPECT_FALSE(verify_signature(neutral, message, key.sign(message)));
}

TEST(AuthMessage, ContextChallengeAndLowerCasedName) {
    const LoginChallengeBytes zeros{};
    const std::vector<std::uint8_t> message = build_auth_message(zeros, "Bob");
    // 17 context bytes, 32 challenge bytes and the 3 bytes of the lower-cased name give 52; the
    // name is lower-cased before it is signed.
    ASSERT_EQ(message.size(), 52u);
    EXPECT_EQ(std::string(message.begin(), message.begin() + 17), "kelmo-fps auth v1");
    EXPECT_EQ(std::vector<std::uint8_t>(message.begin() + 17, message.begin() + 49), std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(std::string(message.begin() + 49, message.end()), "bob");
}

TEST(AuthMessage, ChallengeBytesAndUnicodeNameAreCopiedVerbatim) {
    LoginChallengeBytes challenge{};
    for (std::size_t i = 0; i < challenge.size(); ++i) challenge[i] = static_cast<std::uint8_t>(0xE0 + i);
    // The challenge bytes are all distinct (0xE0 upward), so any reordering would show. The four
    // Greek capitals lower-case to 8 bytes of two-byte characters, the last being a final sigma.
    const std::vector<std::uint8_t> message = build_auth_message(challenge, "ΟΔΟΣ");
    EXPECT_EQ(std::vector<std::uint8_t>(message.begin() + 17, message.begin() + 49),
              std::vector<std::uint8_t>(challenge.begin(), challenge.end()));
    EXPECT_EQ(std::string(message.begin() + 49, message.end()), "οδος" /* ends in final sigma */);
    EXPECT_EQ(std::string(message.end() - 2, message.end()), "ς");
}

TEST(LoginMessages, ALoginSignsAndVerifies) {
    const SigningKey key(seed_of(42));
    LoginChallengeBytes challenge{};
    challenge.fill(0x5A);

    // A request is the tag, a name count byte, the name bytes and the 32 key bytes.
    const Message request_bytes = encode_login_request("Joana", key.public_key());
    const Result<LoginRequest> request = decode_login_request(request_bytes);
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request->name, "Joana");
    EXPECT_EQ(request->public_key, key.public_key());

    const Message challenge_bytes = encode_login_challenge(challenge);
    // Tag 5 followed by the 32 challenge bytes.
    ASSERT_EQ(challenge_bytes.size(), 33u);
    EXPECT_EQ(challenge_bytes[0], 5);
    const std::optional<LoginChallengeBytes> received = decode_login_challenge(challenge_bytes);
    ASSERT_TRUE(received);

    const Message proof = encode_login_proof(key, *received, "Joana");
    // Tag 6 followed by the 64-byte signature. The name is not sent again, so verification depends
    // on the name and key from the earlier request.
    ASSERT_EQ(proof.size(), 65u);
    EXPECT_EQ(proof[0], 6);
    // The proof is checked against the server's own challenge, not against the copy the client
    // decoded.
    EXPECT_TRUE(verify_login_proof(proof, *request, challenge).ok());
}

TEST(LoginMessages, ProofsThatDoNotVerifyAreRefused) {
    const SigningKey key(seed_of(42));
    const SigningKey intruder(seed_of(43));
    LoginChallengeBytes challenge{};
    challenge.fill(0x11);
    LoginChallengeBytes other_challenge = challenge;
    other_challenge[31] = 0x12;
    const LoginRequest request{"Joana", key.public_key()};

    // The truncated and corrupted cases come from the same proof: dropping the last byte leaves 64
    // bytes, and flipping one bit at offset 10 changes the signature.
    const Message whole = encode_login_proof(key, challenge, "Joana");
    const Message truncated(whole.begin(), whole.end() - 1);
    Message corrupted = encode_login_proof(key, challenge, "Joana");
    corrupted[10] ^= 0x40;

    struct Case {
        const char* what;
        Message proof;
        bool accepted;
    };
    const Case cases[] = {
        {"the owner's proof", encode_login_proof(key, challenge, "Joana"), true},
        {"the name in another case signs the same message", encode_login_proof(key, challenge, "JOANA"), true},
        {"64 bytes", truncated, false},
        {"the tag alone", Message{6}, false},
        {"a corrupted signature", corrupted, false},
        {"signed by another key", encode_login_proof(intruder, challenge, "Joana"), false},
        {"an answer to another challenge", encode_login_proof(key, other_challenge, "Joana"), false},
        {"signed for another name", encode_login_proof(key, challenge, "Joao"), false},
    };
    // Every refusal carries the same error text, whichever check failed.
    for (const Case& c : cases) {
        const Status status = verify_login_proof(c.proof, request, challenge);
        EXPECT_EQ(status.ok(), c.accepted) << c.what;
        if (!status.ok()) {
            EXPECT_EQ(status.error(), "Assinatura inválida") << c.what;
        }
    }

    const LoginRequest bad_key{"Joana", Ed25519PublicKey{}};
    EXPECT_FALSE(verify_login_proof(encode_login_proof(key, challenge, "Joana"), bad_key, challenge).ok());
}

TEST(LoginMessages, ShortRequestsAreRefused) {
    const Ed25519PublicKey key = SigningKey(seed_of(3)).public_key();
    Message full = encode_login_request("Bob", key);
    // Tag, name count, 3 name bytes and 32 key bytes.
    ASSERT_EQ(full.size(), 2u + 3u + 32u);
    const Message missing_key_byte(full.begin(), full.end() - 1);
    Message with_trailer = full;
    with_trailer.push_back(0x99);

    struct Case {
        const char* what;
        Message bytes;
        bool accepted;
    };
    // Bytes after the key are ignored. Any truncation, including a name count larger than the
    // bytes present, fails with one shared error text.
    const Case cases[] = {
        {"complete", full, true},
        {"bytes after the key are ignored", with_trailer, true},
        {"one key byte missing", missing_key_byte, false},
        {"name count 5 with 3 name bytes", Message{4, 5, 'a', 'b', 'c'}, false},
        {"the tag alone", Message{4}, false},
        {"empty", Message{}, false},
    };
    for (const Case& c : cases) {
        const Result<LoginRequest> request = decode_login_request(c.bytes);
        EXPECT_EQ(request.ok(), c.accepted) << c.what;
        if (!request.ok()) {
            EXPECT_EQ(request.error(), "Pedido de login inválido") << c.what;
        }
    }
}

TEST(LoginMessages, RequestNameIsDecodedLeniently) {
    // The name count 4 covers 'a', 0xFF, 'b' and 'c'; the key is the 32 bytes of 0x09 that follow
    // them.
    Message bytes{4, 4, 'a', 0xFF, 'b', 'c'};
    bytes.resize(bytes.size() + 32, 0x09);
    const Result<LoginRequest> request = decode_login_request(bytes);
    ASSERT_TRUE(request.ok());
    // The invalid 0xFF byte becomes the three-byte encoding of U+FFFD instead of failing the
    // request, and the key is still read from the first byte after the name.
    EXPECT_EQ(request->name,
              "a\xEF\xBF\xBD"
              "bc");
    Ed25519PublicKey expected_key{};
    expected_key.fill(0x09);
    EXPECT_EQ(request->public_key, expected_key);
}

TEST(LoginMessages, ClientReadsChallengeAndRefusal) {
    Message short_challenge(32, 0);
    short_challenge[0] = 5;
    // A message tagged 5 with only 31 more bytes is one byte short of a challenge.
    EXPECT_FALSE(decode_login_challenge(short_challenge));

    EXPECT_EQ(decode_login_refused(encode_login_refused("Nome inválido")), "Nome inválido");
    // A refusal is tag 7 followed by a count-prefixed string. A count longer than the bytes
    // present, or a missing count, decodes as an empty string rather than as a failure.
    EXPECT_EQ(encode_login_refused("abc"), (Message{7, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(decode_login_refused(Message{7, 9, 'a', 'b'}), "");
    EXPECT_EQ(decode_login_refused(Message{7}), "");
}

}  // namespace
}  // namespace ilvo
