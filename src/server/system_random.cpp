#include "server/system_random.h"

#include <sodium.h>

namespace ilvo {

void system_random_bytes(std::span<std::uint8_t> bytes) {
    // Once per process; afterwards only the source is read.
    static const int ready = sodium_init();
    (void)ready;
    randombytes_buf(bytes.data(), bytes.size());
}

}  // namespace ilvo
