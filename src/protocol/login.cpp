/*
 * Encodes and decodes the four login messages through encode_tagged and decode_tagged, and builds
 * the byte string that the client signs and the server verifies. The client's proof and the
 * server's check both call build_auth_message with the challenge and the name, so the signature
 * only verifies when both sides used the same challenge and name.
 */
#include "protocol/login.h"

#include <algorithm>

#include "protocol/fields.h"
#include "protocol/player_name.h"

namespace ilvo {

std::vector<std::uint8_t> build_auth_message(const LoginChallengeBytes& challenge, std::string_view name) {
    // Lower-casing first makes names that differ only in case produce the same signed bytes.
    const std::string lower = lower_case_name(name);
    // The buffer is sized exactly for the three parts, so the three copies fill it with nothing
    // left over: a 5-byte lowered name gives the context length + 32 + 5 bytes.
    std::vector<std::uint8_t> out(AUTH_CONTEXT.size() + challenge.size() + lower.size());
    auto next = std::copy(AUTH_CONTEXT.begin(), AUTH_CONTEXT.end(), out.begin());
    next = std::copy(challenge.begin(), challenge.end(), next);
    std::copy(lower.begin(), lower.end(), next);
    return out;
}

Message encode_login_request(std::string_view name, const Ed25519PublicKey& public_key) {
    return encode_tagged(LoginRequest{std::string(name), public_key});
}

Message encode_login_challenge(const LoginChallengeBytes& challenge) {
    return encode_tagged(LoginChallenge{challenge});
}

Message encode_login_refused(std::string_view reason) { return encode_tagged(LoginRefused{std::string(reason)}); }

Message encode_login_proof(const SigningKey& key, const LoginChallengeBytes& challenge, std::string_view name) {
    return encode_tagged(LoginProof{key.sign(build_auth_message(challenge, name))});
}

Result<LoginRequest> decode_login_request(Bytes message) {
    std::optional<LoginRequest> request = decode_tagged<LoginRequest>(message);
    if (!request) return Error{std::string(LOGIN_REQUEST_INVALID)};
    return std::move(*request);
}

Status verify_login_proof(Bytes message, const LoginRequest& request, const LoginChallengeBytes& challenge) {
    const std::optional<LoginProof> proof = decode_tagged<LoginProof>(message);
    // A proof too short to hold the signature fails the same way as one that does not verify, so
    // both return SIGNATURE_INVALID.
    if (!proof ||
        !verify_signature(request.public_key, build_auth_message(challenge, request.name), proof->signature)) {
        return Error{std::string(SIGNATURE_INVALID)};
    }
    return {};
}

std::optional<LoginChallengeBytes> decode_login_challenge(Bytes message) {
    const std::optional<LoginChallenge> challenge = decode_tagged<LoginChallenge>(message);
    if (!challenge) return std::nullopt;
    return challenge->challenge;
}

std::string decode_login_refused(Bytes message) {
    std::optional<LoginRefused> refused = decode_tagged<LoginRefused>(message);
    if (!refused) return {};
    return std::move(refused->reason);
}

}  // namespace ilvo
