// Feeds arbitrary control-channel bytes to the hello parser and the server's
// admission: neither may read past the bytes, and whatever parses must encode
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/admission.h"
#include "net/hello.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const std::optional<ilvo::Hello> hello = ilvo::decode_hello(bytes)) {
        const auto encoded = ilvo::encode_hello(*hello);
        if (std::memcmp(encoded.data(), data, size) != 0) std::abort();
    }
    ilvo::Admission admission(3);
    for (const ilvo::ClientId held : {1, 2}) {
        const auto hello = ilvo::encode_hello({ilvo::NET_PROTOCOL_ID, held, {}});
        if (!admission.queue(hello, ilvo::HostAddress{10, 0, 0, 1}, {})) std::abort();
    }
    if (const std::optional<ilvo::ClientId> admitted = admission.queue(bytes, ilvo::HostAddress{10, 0, 0, 2}, {})) {
        if (*admitted == 1 || *admitted == 2) std::abort();
    }
    ilvo::is_accept_message(bytes);
    return 0;
}
