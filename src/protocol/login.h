#pragma once
// The login handshake on channel 1: the client names itself with its public
// key, the server answers with a random challenge, the client signs the
// challenge together with its name, and the server verifies the signature.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/result.h"
#include "protocol/ed25519.h"
#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo {

using LoginChallengeBytes = std::array<std::uint8_t, 32>;

// Refusals whose cause is a malformed or unverifiable message.
inline constexpr std::string_view LOGIN_REQUEST_INVALID = "Pedido de login inválido";
inline constexpr std::string_view IDENTITY_KEY_INVALID = "Chave de identidade inválida";
inline constexpr std::string_view SIGNATURE_INVALID = "Assinatura inválida";

// The context text that opens every signed login message.
inline constexpr std::string_view AUTH_CONTEXT = "kelmo-fps auth v1";

struct LoginRequest {
    static constexpr ClientMsg TAG = ClientMsg::LoginRequest;
    std::string name;
    Ed25519PublicKey public_key{};
    static auto fields(auto& self) { return std::tie(self.name, self.public_key); }
};

struct LoginProof {
    static constexpr ClientMsg TAG = ClientMsg::LoginProof;
    Ed25519Signature signature{};
    static auto fields(auto& self) { return std::tie(self.signature); }
};

struct LoginChallenge {
    static constexpr ServerMsg TAG = ServerMsg::LoginChallenge;
    LoginChallengeBytes challenge{};
    static auto fields(auto& self) { return std::tie(self.challenge); }
    bool operator==(const LoginChallenge&) const = default;
};

struct LoginRefused {
    static constexpr ServerMsg TAG = ServerMsg::LoginRefused;
    std::string reason;
    static auto fields(auto& self) { return std::tie(self.reason); }
    bool operator==(const LoginRefused&) const = default;
};

// The signed bytes: the context text, the challenge, then the name in the full
// Unicode lower case as UTF-8; no prefixes, separators or terminator. Client
// and server build it identically.
std::vector<std::uint8_t> build_auth_message(const LoginChallengeBytes& challenge, std::string_view name);

Message encode_login_request(std::string_view name, const Ed25519PublicKey& public_key);
Message encode_login_challenge(const LoginChallengeBytes& challenge);
Message encode_login_refused(std::string_view reason);

// Client: the proof that answers a challenge, signed with the identity key.
Message encode_login_proof(const SigningKey& key, const LoginChallengeBytes& challenge, std::string_view name);

// Server: the name (decoded leniently) and the key, or LOGIN_REQUEST_INVALID
// when either is cut short. Bytes after the key are ignored.
Result<LoginRequest> decode_login_request(Bytes message);

// Server: accepts a proof of at least 65 bytes whose signature verifies with
// the requester's key over build_auth_message(challenge, name); otherwise
// SIGNATURE_INVALID.
Status verify_login_proof(Bytes message, const LoginRequest& request, const LoginChallengeBytes& challenge);

// Client: the challenge of a message of at least 33 bytes, else none.
std::optional<LoginChallengeBytes> decode_login_challenge(Bytes message);

// Client: the reason, or the empty text when the message holds no complete string.
std::string decode_login_refused(Bytes message);

}  // namespace ilvo
