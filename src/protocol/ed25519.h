#pragma once
// Ed25519 signatures (RFC 8032) for the login proof. Verification is strict:
// a public key must be a valid point outside the small-order subgroup, and
// signatures must be canonical.

#include <array>
#include <cstdint>
#include <span>

namespace ilvo {

using Ed25519Seed = std::array<std::uint8_t, 32>;
using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// A key pair made from its 32-byte seed. The expanded secret is wiped when the
// key goes away.
class SigningKey {
public:
    explicit SigningKey(const Ed25519Seed& seed);
    ~SigningKey();
    SigningKey(const SigningKey& other);
    SigningKey& operator=(const SigningKey& other);

    const Ed25519Seed& seed() const { return seed_; }
    const Ed25519PublicKey& public_key() const { return public_key_; }

    Ed25519Signature sign(std::span<const std::uint8_t> message) const;

private:
    Ed25519Seed seed_{};
    Ed25519PublicKey public_key_{};
    std::array<std::uint8_t, 64> secret_{};
};

// True when the bytes encode a valid Ed25519 point that is not of small order.
bool is_valid_public_key(const Ed25519PublicKey& key);

// True only for a usable key and a signature that verifies over the message.
bool verify_signature(const Ed25519PublicKey& key, std::span<const std::uint8_t> message,
                      const Ed25519Signature& signature);

}  // namespace ilvo
