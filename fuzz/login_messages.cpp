// The login messages from both sides: the server's reading of LoginRequest and
// LoginProof, the client's reading of LoginChallenge and LoginRefused, and the
// name rules and lower-casing that run on the received name.

#include <cstddef>
#include <cstdint>

#include "protocol/login.h"
#include "protocol/player_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ilvo::Bytes message(data, size);

    const ilvo::Result<ilvo::LoginRequest> request = ilvo::decode_login_request(message);
    if (request.ok()) {
        // A decoded name is valid UTF-8 and survives its own round trip, unless
        // its replacement characters made it longer than a string can hold.
        const ilvo::Message again = ilvo::encode_login_request(request->name, request->public_key);
        const ilvo::Result<ilvo::LoginRequest> reread = ilvo::decode_login_request(again);
        const bool fits = request->name.size() <= ilvo::MAX_STR_BYTES;
        if (!reread.ok() || (fits && reread->name != request->name) || reread->public_key != request->public_key) {
            __builtin_trap();
        }
        (void)ilvo::validate_player_name(request->name);
        (void)ilvo::is_valid_public_key(request->public_key);
        const ilvo::LoginChallengeBytes challenge{};
        const std::vector<std::uint8_t> signed_bytes = ilvo::build_auth_message(challenge, request->name);
        if (signed_bytes.size() < ilvo::AUTH_CONTEXT.size() + challenge.size()) __builtin_trap();
        // Any bytes as a proof of this request: must never verify by accident.
        if (ilvo::verify_login_proof(message, *request, challenge).ok()) __builtin_trap();
    }

    (void)ilvo::decode_login_challenge(message);
    (void)ilvo::decode_login_refused(message);
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    (void)ilvo::validate_player_name(raw);
    (void)ilvo::lower_case_name(raw.substr(0, 255));
    return 0;
}
