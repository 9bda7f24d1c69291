// The server's reading of a logged-in player's channel-1 message. Besides
// memory safety: a request read from complete fields must re-encode to the
// bytes it was read from, so the reader and the writers agree field by field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "protocol/client_messages.h"
#include "protocol/fields.h"

namespace {

// False where the reader filled in a default instead of reading the bytes.
template <class Record>
bool read_from_bytes(const std::uint8_t* data, std::size_t size) {
    if constexpr (std::is_same_v<Record, ilvo::OpenContainer>) return size >= 5;
    if constexpr (std::is_same_v<Record, ilvo::SetOfflineTraining>) return size >= 2 && data[1] < ilvo::SKILL_COUNT;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ilvo::ClientRequest request = ilvo::decode_client_request(ilvo::Bytes(data, size));
    std::visit(
        [&](const auto& record) {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (!std::is_same_v<Record, ilvo::IgnoredMessage> &&
                          !std::is_same_v<Record, ilvo::InvalidRequest>) {
                if (!read_from_bytes<Record>(data, size)) return;
                const ilvo::Message encoded = ilvo::encode_tagged(record);
                if (encoded.size() > size || std::memcmp(encoded.data(), data, encoded.size()) != 0) __builtin_trap();
            }
        },
        request);
    return 0;
}
