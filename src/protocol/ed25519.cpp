/*
 * Wraps libsodium for the login proof. A SigningKey derives its key pair from the seed when built,
 * and wipes both the seed and the secret when destroyed. Verification rejects a key that is not a
 * valid point before it checks the detached signature.
 */
#include "protocol/ed25519.h"

#include <sodium.h>

namespace ilvo {
namespace {

// Picks libsodium's fastest code paths; safe to call from any thread, any
// number of times.
void ensure_sodium() {
    // The function-local static makes sodium_init run once; its result is not checked.
    static const int ready = sodium_init();
    (void)ready;
}

}  // namespace

SigningKey::SigningKey(const Ed25519Seed& seed) : seed_(seed) {
    ensure_sodium();
    // The public key and the 64-byte secret are both derived here, so sign needs no further setup.
    crypto_sign_seed_keypair(public_key_.data(), secret_.data(), seed_.data());
}

SigningKey::~SigningKey() {
    sodium_memzero(secret_.data(), secret_.size());
    sodium_memzero(seed_.data(), seed_.size());
}

SigningKey::SigningKey(const SigningKey& other) = default;
SigningKey& SigningKey::operator=(const SigningKey& other) = default;

Ed25519Signature SigningKey::sign(std::span<const std::uint8_t> message) const {
    Ed25519Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_.data());
    return signature;
}

bool is_valid_public_key(const Ed25519PublicKey& key) {
    ensure_sodium();
    return crypto_core_ed25519_is_valid_point(key.data()) == 1;
}

bool verify_signature(const Ed25519PublicKey& key, std::span<const std::uint8_t> message,
                      const Ed25519Signature& signature) {
    // Checking the point first means a key of small order never verifies.
    if (!is_valid_public_key(key)) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace ilvo
