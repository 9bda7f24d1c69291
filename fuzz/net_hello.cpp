// Feeds arbitrary control-channel bytes to the hello parser and the server's
// admission: neither may read past the bytes, and whatever parses must encode
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "net/hello.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const std::optional<ilvo::Hello> hello = ilvo::decode_hello(bytes)) {
        const auto encoded = ilvo::encode_hello(*hello);
        if (std::memcmp(encoded.data(), data, size) != 0) std::abort();
    }
    const std::set<ilvo::ClientId> held{1, 2};
    if (const std::optional<ilvo::ClientId> admitted = ilvo::admit(bytes, held, 3)) {
        if (held.contains(*admitted)) std::abort();
    }
    ilvo::is_accept_message(bytes);
    return 0;
}
